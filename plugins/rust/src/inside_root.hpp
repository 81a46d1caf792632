#pragma once

#include <filesystem>

namespace quorvix::plugin_rust {

// The real path of `root`, or `root` as given when it has none.
std::filesystem::path real_root(const std::filesystem::path& root);

// Whether `path`, links followed, resolves to something that exists inside `root`.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

// Whether `path` names something (a link counts, even one that leads nowhere) that does not
// resolve inside `root`: reading it would read elsewhere, and writing it would write elsewhere.
bool leads_outside(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace quorvix::plugin_rust
