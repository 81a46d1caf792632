#pragma once

#include <filesystem>
#include <optional>

namespace quorvix::cli {

// The descriptor an entry of this process's descriptor directory stands for. Such an entry is
// never followed as a link: the descriptor is written where it stands.
std::optional<int> own_descriptor(const std::filesystem::path& place);

}  // namespace quorvix::cli
