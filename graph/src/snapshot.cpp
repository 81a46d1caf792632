/*
 * Converts a build snapshot, with its git state, per-stage timings, level graphs and presets, to
 * and from JSON values. Each reader hands json::read_record a constant field spec and a callback
 * that switches on the field's position in that spec, so the case numbers must follow the spec's
 * order. Writers emit fields in that same order and leave out optional ones that are absent or
 * empty, which the readers then leave at their defaults. Timestamps travel as RFC 3339 text
 * through utc_time_text and parse_utc_time.
 */
#include "quorvix/graph/snapshot.hpp"

#include <utility>

#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::graph {

namespace json = plugin_api::json;
using json::Need;
using json::Object;
using json::Value;

namespace {

// Positions here are the case numbers in snapshot_from_value: schema_version is 0, and presets,
// the last at 12, falls to the default case.
constexpr json::FieldSpec kSnapshotFields[] = {
    {"schema_version"}, {"generated_at"}, {"command"}, {"workspace"}, {"target"}, {"plugin"},
    {"config_file", Need::optional}, {"versions"}, {"roots", Need::optional}, {"git", Need::in_array},
    {"timings", Need::optional}, {"graphs"}, {"presets", Need::optional}};
constexpr json::RecordSpec kSnapshot{"Snapshot", kSnapshotFields};

// Read by git_info_from_value, where origin, at position 3, is the default case.
constexpr json::FieldSpec kGitInfoFields[] = {{"branch"}, {"commit"}, {"dirty_files"}, {"origin", Need::optional}};
constexpr json::RecordSpec kGitInfo{"GitInfo", kGitInfoFields};

// Order matches the cases of stage_time_from_value, where detail is the default case.
constexpr json::FieldSpec kStageTimeFields[] = {{"stage"}, {"ms"}, {"detail", Need::optional}};
constexpr json::RecordSpec kStageTime{"StageTime", kStageTimeFields};

// A non-string is rejected before parsing; a parse error from parse_utc_time is rethrown through
// json::fail so its message is reported against this value.
UtcTime utc_time_from_value(const Value& value) {
  if (!value.is_string()) json::fail_invalid_type(value, "an RFC 3339 formatted date and time string");
  try {
    return parse_utc_time(value.as_string());
  } catch (const plugin_api::Error& error) {
    json::fail(error.message(), value);
  }
}

// Each entry's text becomes a JSON string under the same key.
Value text_map_to_value(const TextMap& map) {
  return json::map_to_value(map, [](const std::string& text) { return Value(text); });
}

TextMap text_map_from_value(const Value& value) { return json::map_from_value(value, json::string_from_value); }

}  // namespace

// Stamps the current schema version and the current UTC time; every other member is moved in as
// given.
Snapshot Snapshot::make(std::string command, std::string workspace, std::string target, std::string plugin,
                        std::optional<std::string> config_file, TextMap versions, TextMap roots,
                        std::optional<GitInfo> git, std::vector<StageTime> timings,
                        std::map<std::string, LevelGraph> graphs, std::vector<Preset> presets) {
  return Snapshot{kSchemaVersion,          UtcTime::now(),     std::move(command),
                  std::move(workspace),    std::move(target),  std::move(plugin),
                  std::move(config_file),  std::move(versions), std::move(roots),
                  std::move(git),          std::move(timings), std::move(graphs),
                  std::move(presets)};
}

Value git_info_to_value(const GitInfo& git) {
  Object object;
  json::put_str_field(object, "branch", git.branch);
  json::put_str_field(object, "commit", git.commit);
  json::put_u32_field(object, "dirty_files", git.dirty_files);
  // origin is written only when set, matching its optional spec entry.
  if (git.origin) json::put_str_field(object, "origin", *git.origin);
  return object;
}

GitInfo git_info_from_value(const Value& value) {
  GitInfo git;
  json::read_record(value, kGitInfo, [&](std::size_t field, const Value& member) {
    switch (field) {
      case 0: git.branch = json::string_from_value(member); break;
      case 1: git.commit = json::string_from_value(member); break;
      case 2: git.dirty_files = json::u32_from_value(member); break;
      // origin stays unset unless the callback reaches this case.
      default: git.origin = json::optional_string_from_value(member); break;
    }
  });
  return git;
}

Value stage_time_to_value(const StageTime& stage) {
  Object object;
  json::put_str_field(object, "stage", stage.stage);
  json::put_u64_field(object, "ms", stage.ms);
  // An empty detail is omitted, so reading it back leaves detail empty as before.
  if (!stage.detail.empty()) json::put_str_field(object, "detail", stage.detail);
  return object;
}

StageTime stage_time_from_value(const Value& value) {
  StageTime stage;
  json::read_record(value, kStageTime, [&](std::size_t field, const Value& member) {
    switch (field) {
      case 0: stage.stage = json::string_from_value(member); break;
      case 1: stage.ms = json::u64_from_value(member); break;
      default: stage.detail = json::string_from_value(member); break;
    }
  });
  return stage;
}

// content is passed unchanged to level_graph_to_value for every level graph.
Value snapshot_to_value(const Snapshot& snapshot, NodesAndEdges content) {
  Object object;
  json::put_str_field(object, "schema_version", snapshot.schema_version);
  json::put_string_field(object, "generated_at", utc_time_text(snapshot.generated_at));
  json::put_str_field(object, "command", snapshot.command);
  json::put_str_field(object, "workspace", snapshot.workspace);
  json::put_str_field(object, "target", snapshot.target);
  json::put_str_field(object, "plugin", snapshot.plugin);
  if (snapshot.config_file) json::put_str_field(object, "config_file", *snapshot.config_file);
  object.set("versions", text_map_to_value(snapshot.versions));
  // roots, timings and presets are skipped when empty, matching their optional spec entries, so
  // reading back yields the same empty containers.
  if (!snapshot.roots.empty()) object.set("roots", text_map_to_value(snapshot.roots));
  if (snapshot.git) object.set("git", git_info_to_value(*snapshot.git));
  if (!snapshot.timings.empty()) object.set("timings", json::list_to_value(snapshot.timings, stage_time_to_value));
  object.set("graphs", json::map_to_value(snapshot.graphs, [&](const LevelGraph& level) {
                return level_graph_to_value(level, content);
              }));
  if (!snapshot.presets.empty()) object.set("presets", json::list_to_value(snapshot.presets, plugin_api::preset_to_value));
  return object;
}

Snapshot snapshot_from_value(const Value& value) {
  // Members whose field never reaches the callback keep the values of a default-constructed
  // Snapshot.
  Snapshot snapshot;
  json::read_record(value, kSnapshot, [&](std::size_t field, const Value& member) {
    switch (field) {
      case 0: snapshot.schema_version = json::string_from_value(member); break;
      case 1: snapshot.generated_at = utc_time_from_value(member); break;
      case 2: snapshot.command = json::string_from_value(member); break;
      case 3: snapshot.workspace = json::string_from_value(member); break;
      case 4: snapshot.target = json::string_from_value(member); break;
      case 5: snapshot.plugin = json::string_from_value(member); break;
      case 6: snapshot.config_file = json::optional_string_from_value(member); break;
      case 7: snapshot.versions = text_map_from_value(member); break;
      case 8: snapshot.roots = text_map_from_value(member); break;
      case 9: snapshot.git = json::optional_from_value(member, git_info_from_value); break;
      case 10: snapshot.timings = json::list_from_value(member, stage_time_from_value); break;
      case 11: snapshot.graphs = json::map_from_value(member, level_graph_from_value); break;
      default: snapshot.presets = json::list_from_value(member, plugin_api::preset_from_value); break;
    }
  });
  return snapshot;
}

}  // namespace quorvix::graph
