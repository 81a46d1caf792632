#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::plugin_javascript::testing {

// A fresh directory below the system temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvix-js-XXXXXX").string();
    path_ = std::filesystem::canonical(::mkdtemp(pattern.data()));
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `content` to the relative path, creating its directories.
  std::filesystem::path write(const std::string& relative, std::string_view content = "") const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::canonical(std::filesystem::path(QUORVIX_SOURCE_DIR) / "tests/fixtures" / name);
}

inline std::string attr_text(const plugin_api::AttrValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else return std::to_string(v);
      },
      value);
}

// One sorted line per node and edge, with the root's path shown as "{root}", so a
// whole graph compares as one list whatever order the file system lists entries in.
inline std::vector<std::string> graph_lines(const plugin_api::Graph& graph, const std::filesystem::path& root) {
  const std::string prefix = root.string() + "/";
  const auto shown = [&](std::string id) {
    if (id.starts_with(prefix)) id.replace(0, prefix.size(), "{root}/");
    return id;
  };
  std::vector<std::string> lines;
  for (const auto& node : graph.nodes) {
    std::string line = "node " + shown(node.id) + " " + node.kind + " " + node.name;
    for (const auto& [key, value] : node.attributes) line += " " + key + "=" + attr_text(value);
    lines.push_back(line);
  }
  for (const auto& edge : graph.edges) {
    lines.push_back("edge " + shown(edge.source) + " -" + edge.kind + ":" +
                    (edge.line ? std::to_string(*edge.line) : "-") + "-> " + shown(edge.target));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace quorvix::plugin_javascript::testing
