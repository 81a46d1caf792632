#include "quorvix/plugin_api/file_index.hpp"

#include <utility>

#include "quorvix/workers/in_order.hpp"

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

FileIndex index_files(const std::vector<fs::path>& files,
                      const std::function<std::optional<std::string>(const fs::path&)>& key_of) {
  constexpr std::size_t batch = 1024;
  FileIndex index;
  index.reserve(files.size());
  workers::map_batches_in_order(
      files.size(), batch,
      [&](std::size_t first, std::size_t end) {
        std::vector<std::pair<std::string, fs::path>> entries;
        for (std::size_t i = first; i < end; ++i) {
          if (auto key = key_of(files[i])) entries.emplace_back(std::move(*key), files[i]);
        }
        return entries;
      },
      [&](std::size_t, std::vector<std::pair<std::string, fs::path>> entries) {
        for (auto& [key, file] : entries) index.insert_or_assign(std::move(key), std::move(file));
      });
  return index;
}

}  // namespace quorvix::plugin_api
