#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/edge.hpp"
#include "quorvix/plugin_api/level.hpp"
#include "quorvix/plugin_api/node.hpp"

struct TSTree;

namespace quorvix::plugin_api {

struct Preset {
  std::string id;
  std::string label;
  std::string title;
  std::string prompt;
  std::optional<std::string> doc_url;
  std::string sort_metric;
  std::vector<std::string> connections;
};

// "connections" is written only when not empty; a missing one reads as empty.
json::Value preset_to_value(const Preset& preset);
Preset preset_from_value(const json::Value& value);

// A file node's id is its path as text, where invalid UTF-8 has become U+FFFD: the real path the
// file is opened by, keyed by the file node's id.
using FilePaths = std::map<std::string, std::filesystem::path>;

struct Graph {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  // Filled by the plugin for every file node; the analysis reopens files only through it.
  FilePaths file_paths = {};
};

struct Level {
  std::string name;
  std::optional<Grouping> grouping;
  Dictionary<EdgeKindSpec> edge_kinds;
  Dictionary<AttributeSpec> node_attributes;
  Dictionary<AttributeSpec> edge_attributes;
  Dictionary<AttributeGroup> attribute_groups;
  Dictionary<NodeKindSpec> node_kinds;
  Dictionary<CycleKindSpec> cycle_kinds;
};

// A file a plugin has read and parsed, lent to another measurement of it while the plugin
// still holds both.
struct ParsedFile {
  const std::filesystem::path& file;
  std::string_view bytes;
  const TSTree* tree;
  // The tree is of a copy of `bytes` in which syntax the grammar does not know was rewritten,
  // keeping every byte's offset and line: it shows where the file's items lie, but it is not the
  // grammar's reading of the bytes themselves.
  bool mended = false;
  // The plugin let syntax errors through that leave in doubt whether the text is of its
  // language at all.
  bool doubtful_syntax = false;
  // When mended: the grammar's own tree of `bytes`, if the plugin kept it.
  const TSTree* own_tree = nullptr;
};

struct AnalyzeOptions {
  std::vector<std::string> ignore_globs;
  std::map<std::string, std::string> settings;
  bool skip_tests = false;
  // Called for each file the plugin parses, on the worker thread that parsed it; may be
  // empty.
  std::function<void(const ParsedFile&)> parsed_file = {};
};

using ToolVersions = std::vector<std::pair<std::string, std::string>>;

// A language plugin is stateless; `analyze` is the only operation that can fail
// (it throws quorvix::plugin_api::Error).
class LanguagePlugin {
 public:
  virtual ~LanguagePlugin() = default;
  virtual std::string_view name() const = 0;
  virtual bool detect(const std::filesystem::path& root, const AnalyzeOptions& options) const = 0;
  virtual std::vector<Level> levels() const = 0;
  virtual Graph analyze(const std::filesystem::path& root, const std::string& level,
                        const AnalyzeOptions& options) const = 0;
  virtual bool is_test_path(const std::string& path) const = 0;
  virtual ToolVersions versions(const std::filesystem::path& root, const AnalyzeOptions& options) const;
  virtual std::vector<Preset> presets(std::vector<Preset> defaults, const AnalyzeOptions& options) const;
  virtual std::map<std::string, Thresholds> thresholds() const;
};

}  // namespace quorvix::plugin_api
