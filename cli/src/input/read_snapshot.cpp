#include <fmt/format.h>

#include "input/snapshot_input.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/json.hpp"
#include "quorvix/viewer/extract.hpp"
#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Error;
namespace json = plugin_api::json;

Error schema_mismatch(const std::filesystem::path& path, std::string_view found) {
  return Error(fmt::format(
      "snapshot {} has schema_version {}, but this build reads version {}; regenerate it with `quorvix report`",
      plugin_api::text::path_text(path), found, graph::kSchemaVersion));
}

// Any JSON file can be named by mistake (package.json, a tsconfig); a version mismatch would
// send its owner to regenerate something that never was a snapshot.
Error not_a_snapshot(const std::filesystem::path& path) {
  return Error(fmt::format(
      "{} is not a quorvix snapshot (it has no schema_version): expected a snapshot or a report page written by "
      "`quorvix report`, or, as INPUT, a directory to analyze",
      plugin_api::text::path_text(path)));
}

// The "schema_version" member of a snapshot value; none when the value has no such member.
const json::Value* schema_version_member(const json::Value& value) {
  return value.is_object() ? value.as_object().find("schema_version") : nullptr;
}

graph::Snapshot read_page_snapshot(const std::filesystem::path& path) {
  std::string page = plugin_api::with_context(fmt::format("reading {}", plugin_api::text::path_text(path)),
                                              [&] { return plugin_api::read_utf8_file(path, plugin_api::kSnapshotFileLimit); });
  auto snapshot = viewer::extract_embedded_snapshot(page, "qx-current");
  if (!snapshot) snapshot = viewer::extract_embedded_snapshot(page, "qx-baseline");
  if (!snapshot) throw Error(fmt::format("no embedded snapshot found in {}", plugin_api::text::path_text(path)));
  if (snapshot->schema_version != graph::kSchemaVersion) throw schema_mismatch(path, snapshot->schema_version);
  return std::move(*snapshot);
}

graph::Snapshot read_json_snapshot(const std::filesystem::path& path) {
  std::string bytes = plugin_api::with_context(fmt::format("reading snapshot {}", plugin_api::text::path_text(path)),
                                               [&] { return plugin_api::read_file_bytes(path, plugin_api::kSnapshotFileLimit); });
  std::string parsing = fmt::format("parsing snapshot {}", plugin_api::text::path_text(path));
  json::Value value = plugin_api::with_context(parsing, [&] { return json::parse(bytes); });
  // The version is checked first, so an old snapshot is named as such and
  // not by whichever field its shape lacks.
  const json::Value* version = schema_version_member(value);
  if (version == nullptr) throw not_a_snapshot(path);
  const std::string_view found = version->is_string() ? std::string_view(version->as_string()) : std::string_view();
  if (found != graph::kSchemaVersion) throw schema_mismatch(path, found);
  return plugin_api::with_context(parsing, [&] { return graph::snapshot_from_value(value); });
}

}  // namespace

graph::Snapshot read_snapshot(const std::filesystem::path& path) {
  if (is_page_extension(input_extension(path))) return read_page_snapshot(path);
  return read_json_snapshot(path);
}

}  // namespace quorvix::cli
