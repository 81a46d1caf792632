#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/graph/level_graph.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

using plugin_api::Preset;

// An instant in UTC: whole seconds since 1970-01-01T00:00:00Z plus nanoseconds.
// `nanos` reaches 1'000'000'000 or more only inside a leap second.
struct UtcTime {
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;

  static UtcTime now();
  friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// RFC 3339 in UTC: YYYY-MM-DDTHH:MM:SS, then no fraction, or 3, 6 or 9 digits as the
// nanoseconds allow, then "Z". Years outside 0..9999 carry a sign.
std::string utc_time_text(const UtcTime& time);

// Reads an RFC 3339 date and time with any UTC offset and converts it to UTC. Throws
// plugin_api::Error with one of the date reader's messages ("premature end of input", ...).
UtcTime parse_utc_time(std::string_view text);

struct GitInfo {
  std::string branch;
  std::string commit;
  std::uint32_t dirty_files = 0;
  std::optional<std::string> origin;
};

struct StageTime {
  std::string stage;
  std::uint64_t ms = 0;
  std::string detail;  // empty when the stage has nothing to say
};

using TextMap = std::map<std::string, std::string>;

// The persisted result of one analysis run.
struct Snapshot {
  std::string schema_version;
  UtcTime generated_at;
  std::string command;
  std::string workspace;
  std::string target;
  std::string plugin;
  std::optional<std::string> config_file;
  TextMap versions;
  TextMap roots;
  std::optional<GitInfo> git;
  std::vector<StageTime> timings;
  std::map<std::string, LevelGraph> graphs;
  std::vector<Preset> presets;

  // Stamps the current schema version and the generation time (the constructor `Snapshot::new`).
  static Snapshot make(std::string command, std::string workspace, std::string target, std::string plugin,
                       std::optional<std::string> config_file, TextMap versions, TextMap roots,
                       std::optional<GitInfo> git, std::vector<StageTime> timings,
                       std::map<std::string, LevelGraph> graphs, std::vector<Preset> presets);
};

inline constexpr const char* kSchemaVersion = "2";

// JSON forms. Readers accept an object by key or an array by position and throw
// plugin_api::json::ReadError with the record readers' fixed messages; "generated_at" fails with
// the date reader's message.
plugin_api::json::Value snapshot_to_value(const Snapshot& snapshot,
                                          NodesAndEdges content = NodesAndEdges::included);
Snapshot snapshot_from_value(const plugin_api::json::Value& value);
plugin_api::json::Value git_info_to_value(const GitInfo& git);
GitInfo git_info_from_value(const plugin_api::json::Value& value);
plugin_api::json::Value stage_time_to_value(const StageTime& stage);
StageTime stage_time_from_value(const plugin_api::json::Value& value);

}  // namespace quorvix::graph
