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

// The "schema_version" text of a snapshot value; empty when there is none.
std::string_view schema_version_of(const json::Value& value) {
  if (!value.is_object()) return {};
  const json::Value* found = value.as_object().find("schema_version");
  return found && found->is_string() ? std::string_view(found->as_string()) : std::string_view();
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
  std::string_view version = schema_version_of(value);
  if (version != graph::kSchemaVersion) throw schema_mismatch(path, version);
  return plugin_api::with_context(parsing, [&] { return graph::snapshot_from_value(value); });
}

}  // namespace

graph::Snapshot read_snapshot(const std::filesystem::path& path) {
  if (is_page_extension(input_extension(path))) return read_page_snapshot(path);
  return read_json_snapshot(path);
}

}  // namespace quorvix::cli
