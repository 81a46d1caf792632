#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvix::plugin_api {

// Key → file, for resolving the names that imports use.
using FileIndex = std::unordered_map<std::string, std::filesystem::path>;

// Each file under the key `key_of` gives it; a file without one is left out, and a later file
// with the same key replaces the earlier one. The keys are made on the workers, batch by batch,
// and entered in the files' order.
FileIndex index_files(const std::vector<std::filesystem::path>& files,
                      const std::function<std::optional<std::string>(const std::filesystem::path&)>& key_of);

}  // namespace quorvix::plugin_api
