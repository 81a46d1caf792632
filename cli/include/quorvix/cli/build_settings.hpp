#pragma once

// Web addresses fixed when the program is built; none has a trailing "/". The two base addresses
// are the CMake cache variables of the same names.

#include <string_view>

#include "quorvix/cli/base_addresses.hpp"

namespace quorvix::cli {

// Documentation root; the rule reference is DOCS_BASE_URL + "/quorvix-cli/ERRORS.md".
inline constexpr std::string_view DOCS_BASE_URL = QUORVIX_DOCS_BASE_URL;
// The project's home, written into SARIF.
inline constexpr std::string_view PROJECT_URL = "https://quorvix.dev";
// Principle documents, one folder per plugin.
inline constexpr std::string_view PRINCIPLES_BASE_URL = QUORVIX_PRINCIPLES_BASE_URL;

// The base addresses are joined to paths with a "/" of their own.
static_assert(!DOCS_BASE_URL.ends_with('/') && !PRINCIPLES_BASE_URL.ends_with('/'));

}  // namespace quorvix::cli
