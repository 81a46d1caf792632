/*
 * Runs `cargo metadata --format-version 1` on a workspace manifest and turns its JSON output into
 * a CargoMetadata. Each read_* helper describes one JSON record with a static field table and
 * fills a struct from the members that read_record passes it by field index, nesting from the
 * metadata through packages and targets down to the resolve graph's nodes and their dependencies.
 * read_workspace_metadata builds the argument list and runs cargo through cargo_request. It turns
 * a failed start, a stop or a failed exit into plugin_api::Error before it parses stdout. Two more
 * functions build longer messages for a failed offline run, and callers choose between them.
 */
#include "quorvix/plugin_rust/cargo_metadata.hpp"

#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "quorvix/plugin_api/json_record.hpp"
#include "quorvix/plugin_api/relayed_stderr.hpp"
#include "quorvix/plugin_api/rust_tools.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "inside_root.hpp"

namespace quorvix::plugin_rust {

namespace {

namespace json = plugin_api::json;
using json::FieldSpec;
using json::Need;
using json::RecordSpec;
using json::Value;

CargoTarget read_target(const Value& value) {
  // The index the callback receives is a position in this array, so reordering the table means
  // reordering the `field == N` tests with it.
  static constexpr std::array<FieldSpec, 3> fields{{{"name"}, {"kind"}, {"src_path"}}};
  CargoTarget target;
  json::read_record(value, RecordSpec{"Target", fields, false}, [&](std::size_t field, const Value& member) {
    if (field == 0) target.name = json::string_from_value(member);
    if (field == 1) target.kind = json::string_list_from_value(member);
    if (field == 2) target.src_path = json::string_from_value(member);
  });
  return target;
}

CargoPackage read_package(const Value& value) {
  static constexpr std::array<FieldSpec, 5> fields{{{"id"}, {"name"}, {"version"}, {"manifest_path"}, {"targets"}}};
  CargoPackage package;
  json::read_record(value, RecordSpec{"Package", fields, false}, [&](std::size_t field, const Value& member) {
    if (field == 0) package.id = json::string_from_value(member);
    if (field == 1) package.name = json::string_from_value(member);
    if (field == 2) package.version = json::string_from_value(member);
    if (field == 3) package.manifest_path = json::string_from_value(member);
    // The targets are read element by element with read_target.
    if (field == 4) package.targets = json::list_from_value(member, read_target);
  });
  return package;
}

CargoDependency read_dependency(const Value& value) {
  static constexpr std::array<FieldSpec, 2> fields{{{"name"}, {"pkg"}}};
  CargoDependency dependency;
  json::read_record(value, RecordSpec{"NodeDep", fields, false}, [&](std::size_t field, const Value& member) {
    if (field == 0) dependency.name = json::string_from_value(member);
    if (field == 1) dependency.pkg = json::string_from_value(member);
  });
  return dependency;
}

CargoResolveNode read_resolve_node(const Value& value) {
  // deps may be absent or null; in both cases node.deps keeps its default empty value.
  static constexpr std::array<FieldSpec, 2> fields{{{"id"}, {"deps", Need::optional}}};
  CargoResolveNode node;
  json::read_record(value, RecordSpec{"Node", fields, false}, [&](std::size_t field, const Value& member) {
    if (field == 0) node.id = json::string_from_value(member);
    if (field == 1 && !member.is_null()) node.deps = json::list_from_value(member, read_dependency);
  });
  return node;
}

std::vector<CargoResolveNode> read_resolve(const Value& value) {
  static constexpr std::array<FieldSpec, 1> fields{{{"nodes"}}};
  std::vector<CargoResolveNode> nodes;
  // The index is ignored because the table has only one field.
  json::read_record(value, RecordSpec{"Resolve", fields, false}, [&](std::size_t, const Value& member) {
    nodes = json::list_from_value(member, read_resolve_node);
  });
  return nodes;
}

CargoMetadata read_metadata(const Value& value) {
  // resolve may be absent or null, and then metadata.resolve stays default-constructed.
  static constexpr std::array<FieldSpec, 3> fields{
      {{"packages"}, {"workspace_members"}, {"resolve", Need::optional}}};
  CargoMetadata metadata;
  json::read_record(value, RecordSpec{"Metadata", fields, false}, [&](std::size_t field, const Value& member) {
    if (field == 0) metadata.packages = json::list_from_value(member, read_package);
    if (field == 1) metadata.workspace_members = json::string_list_from_value(member);
    if (field == 2 && !member.is_null()) metadata.resolve = read_resolve(member);
  });
  return metadata;
}

std::string cargo_program() {
  // An empty CARGO counts as unset, so `CARGO=` still runs `cargo` from the search path.
  const char* named = std::getenv("CARGO");
  return named != nullptr && *named != '\0' ? named : "cargo";
}

}  // namespace

// The test is on the manifest's directory: for "/ws/a/Cargo.toml" it asks whether "/ws/a" is
// within `tree`.
bool lies_outside_tree(const std::string& manifest_path, const std::filesystem::path& tree) {
  return !is_within(std::filesystem::path(manifest_path).parent_path(), tree);
}

CargoMetadata parse_cargo_metadata(std::string_view json_text) {
  // Any failure while the JSON is read is reported under this context.
  return plugin_api::with_context("failed to interpret `cargo metadata`'s json",
                                  [&] { return json::read_from_text(json_text, read_metadata); });
}

CargoMetadata read_workspace_metadata(const std::string& label, const std::filesystem::path& manifest,
                                      const std::vector<std::string>& extra_args,
                                      const std::vector<std::string>& hidden) {
  // The manifest is made absolute so that the argument names the same file whatever working
  // directory the command is given.
  std::vector<std::string> args = {"metadata", "--format-version", "1", "--manifest-path",
                                   std::filesystem::absolute(manifest).string()};
  // Extra arguments follow the manifest path and are appended as given.
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  plugin_api::CommandOutcome outcome = plugin_api::run_command(plugin_api::cargo_request(label, cargo_program(), args));
  // The outcome is checked in order: not started, then stopped with a reason, then a failed exit.
  // Only a succeeded run reaches parsing.
  if (!outcome.started()) {
    throw plugin_api::Error(fmt::format("failed to start `cargo metadata`: {}", *outcome.start_error));
  }
  if (outcome.stop_reason) throw plugin_api::Error(fmt::format("`cargo metadata` {}", *outcome.stop_reason));
  if (!outcome.succeeded()) {
    // stderr is relayed through relayed_stderr with `hidden`; when that yields nothing, the wait
    // status describes the failure instead.
    std::string details = plugin_api::relayed_stderr(outcome, hidden);
    if (details.empty()) details = plugin_api::wait_status_text(outcome.wait_status);
    throw plugin_api::Error(fmt::format("`cargo metadata` exited with an error: {}", details));
  }
  return parse_cargo_metadata(outcome.out);
}

plugin_api::Error cargo_offline_error(const std::filesystem::path& manifest, const plugin_api::Error& cargo_error) {
  const std::string path = plugin_api::text::path_text(manifest);
  // The manifest's path appears twice, once in the headline and once in the suggested command.
  return plugin_api::Error(fmt::format(
      "cargo metadata (offline) failed for {}\n"
      "\n"
      "quorvix is an offline tool — it never downloads dependencies. It reads the dependency graph from cargo's "
      "local cache, which must already be populated for this project.\n"
      "\n"
      "Warm the cache once (with network), then re-run quorvix:\n"
      "    cargo metadata --manifest-path {} >/dev/null\n"
      "(a prior `cargo build` / `cargo fetch` works too).\n"
      "\n"
      "In CI: run quorvix on the same image/cache as your build or test jobs, where the cache is already warm.\n"
      "\n"
      "Underlying cargo error: {}",
      path, path, cargo_error.what()));
}

plugin_api::Error cargo_stale_lock_error(const std::filesystem::path& manifest, const std::filesystem::path& lock_file_path,
                                         const plugin_api::Error& cargo_error) {
  const std::string path = plugin_api::text::path_text(manifest);
  const std::string lock_file = plugin_api::text::path_text(lock_file_path);
  // The arguments are, in order: the manifest, the lock file, the manifest again for the command,
  // and cargo's own message.
  return plugin_api::Error(fmt::format(
      "cargo metadata (offline) failed for {}: {} is out of date\n"
      "\n"
      "quorvix reads the lock file as it is and never rewrites it. Bring it up to date, commit it, then re-run "
      "quorvix:\n"
      "    cargo metadata --manifest-path {} >/dev/null\n"
      "\n"
      "Underlying cargo error: {}",
      path, lock_file, path, cargo_error.what()));
}

}  // namespace quorvix::plugin_rust
