#pragma once

// Web addresses fixed when the program is built; none has a trailing "/".

#include <string_view>

namespace quorvix::cli {

// Documentation root; the rule reference is DOCS_BASE_URL + "/quorvix-cli/ERRORS.md".
inline constexpr std::string_view DOCS_BASE_URL = "https://quorvix.dev/docs";
// The project's home, written into SARIF.
inline constexpr std::string_view PROJECT_URL = "https://quorvix.dev";
// Principle documents, one folder per plugin.
inline constexpr std::string_view PRINCIPLES_BASE_URL = "https://quorvix.dev/principles";

// The base addresses are joined to paths with a "/" of their own.
static_assert(!DOCS_BASE_URL.ends_with('/') && !PRINCIPLES_BASE_URL.ends_with('/'));

}  // namespace quorvix::cli
