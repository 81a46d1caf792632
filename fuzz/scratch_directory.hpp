// A directory of the fuzzing process's own for targets whose code reads files, made once and
// removed when the process ends normally.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quorvix_fuzz {

inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (parent() / "quorvix-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Removes everything inside, keeping the directory itself.
  void clear() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

 private:
  // Memory when the machine offers it: the targets rewrite their files on every input, and on a
  // disk file system each rewrite waits on the journal for longer than the input takes to run.
  static std::filesystem::path parent() {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    return std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
  }

  std::filesystem::path root_;
};

}  // namespace quorvix_fuzz
