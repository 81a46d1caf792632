#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

// What the plugins that read a source tree file by file share: the project marker test
// and the walk that collects the files.
namespace quorvix::plugin_api {

// True when the file system reports metadata for root/marker; nothing is read.
bool detect_with_marker(const std::filesystem::path& root, std::string_view marker);

// The entries below `directory` that `keep` accepts, depth first in the order the file
// system lists them. A directory that `keep` passes over is entered; links are not
// followed, so link loops end. Directories that cannot be listed are passed over, and a warning
// on standard error tells how many and names the first few, of those where `may_keep_below`
// says `keep` could accept a file below them: the others are no loss. Parts of the tree are
// walked on workers, so `keep` may be called from several threads at once.
std::vector<std::filesystem::path> walk_files(const std::filesystem::path& directory,
                                              const std::function<bool(const std::filesystem::directory_entry&)>& keep,
                                              const std::function<bool(const std::filesystem::path&)>& may_keep_below);

// What a plugin collects from a tree: the regular files `wanted` takes, none with a path
// component below the walked directory (its own name included) that `excluded` takes, and with
// `skip_tests` none whose path below it ("/"-separated) `is_test` takes. `is_test` is also asked
// about a folder, by its path with a "/" at the end: true when every file below it is a test.
struct SourceFileRules {
  std::function<bool(const std::filesystem::path&)> wanted;
  std::function<bool(std::string_view)> excluded;
  std::function<bool(std::string_view)> is_test;
};

// The files below `directory` the rules accept, in the order `walk_files` gives.
std::vector<std::filesystem::path> collect_source_files(const std::filesystem::path& directory,
                                                        const SourceFileRules& rules, bool skip_tests);

// Each file's size in bytes, 0 where it cannot be told: what the worker pool schedules by.
std::vector<std::uint64_t> file_sizes(const std::vector<std::filesystem::path>& files);

}  // namespace quorvix::plugin_api
