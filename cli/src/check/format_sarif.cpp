/*
 * Builds a SARIF 2.1.0 log for the shown findings. It has one run whose tool driver lists each
 * distinct rule id once, described from the catalogue. Its results hold one error-level entry per
 * finding, in the order of `shown`, with a physical location when the finding's node id yields a
 * target-relative path. print_sarif writes the log indented with a final line feed.
 */
#include <algorithm>

#include <fmt/format.h>

#include "check/formats.hpp"
#include "quorvix/cli/build_settings.hpp"
#include "command_line/command_table.hpp"
#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::cli {

namespace json = plugin_api::json;

namespace {

constexpr std::string_view kSarifSchema = "https://json.schemastore.org/sarif-2.1.0.json";

json::Value text_object(std::string_view text) {
  json::Object object;
  object.set("text", json::Value(text));
  return json::Value(std::move(object));
}

json::Value group_properties(std::string_view group) {
  json::Object properties;
  properties.set("group", json::Value(group));
  return json::Value(std::move(properties));
}

// The rule entry is built from the first finding carrying that id. Without a catalogue record, the
// short description falls back to the id itself and the full description is empty.
json::Value sarif_rule(const Violation& first) {
  auto info = rule_info(first.rule);
  json::Object rule;
  rule.set("id", json::Value(first.rule));
  rule.set("shortDescription", text_object(info ? info->title : std::string_view(first.rule)));
  rule.set("fullDescription", text_object(info ? info->why : std::string_view()));
  rule.set("helpUri", json::Value(fmt::format("{}/quorvix-cli/ERRORS.md#group-{}", DOCS_BASE_URL,
                                              ascii_lower(first.group))));
  rule.set("properties", group_properties(first.group));
  return json::Value(std::move(rule));
}

// `seen` points into the findings' own rule strings, so `shown` must outlive the loop. The linear
// search keeps rules in first-appearance order.
json::Value sarif_rules(const std::vector<Violation>& shown) {
  json::Array rules;
  std::vector<std::string_view> seen;
  for (const Violation& v : shown) {
    if (std::find(seen.begin(), seen.end(), v.rule) != seen.end()) continue;
    seen.push_back(v.rule);
    rules.push_back(sarif_rule(v));
  }
  return json::Value(std::move(rules));
}

// The unreserved characters of RFC 3986, which need no percent escape in a URI.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A relative URI reference for a file path: code-scanning consumers resolve `artifactLocation.uri`
// as a URI, so a blank, "#", "?" or ":" in a file name would misplace or drop the result. Every
// byte other than an unreserved character or "/" is written as %XX; non-ASCII names are UTF-8.
std::string uri_reference(std::string_view path) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string uri;
  uri.reserve(path.size());
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c) || c == '/') {
      uri += ch;
    } else {
      uri += '%';
      // High nibble first, then low: a blank (0x20) becomes "%20", "#" becomes "%23", and each
      // byte of a multi-byte UTF-8 name is escaped on its own.
      uri += hex[c >> 4];
      uri += hex[c & 0xF];
    }
  }
  return uri;
}

json::Value physical_location(std::string_view path, std::uint32_t line) {
  json::Object artifact;
  artifact.set("uri", json::Value(uri_reference(path)));
  json::Object region;
  region.set("startLine", json::Value::unsigned_integer(line));
  json::Object physical;
  physical.set("artifactLocation", json::Value(std::move(artifact)));
  physical.set("region", json::Value(std::move(region)));
  json::Object location;
  location.set("physicalLocation", json::Value(std::move(physical)));
  return json::Value(std::move(location));
}

json::Value sarif_result(const Violation& v) {
  json::Object result;
  result.set("ruleId", json::Value(v.rule));
  result.set("level", json::Value("error"));
  result.set("message", text_object(located_message(v)));
  json::Object properties;
  json::put_str_field(properties, "group", v.group);
  json::put_str_field(properties, "graph", v.graph);
  // The ordering weight goes along as a property, so consumers can rank results the same way the
  // console does.
  json::put_f64_field(properties, "weight", v.weight);
  result.set("properties", json::Value(std::move(properties)));
  if (auto path = target_relative_path(v.location)) {
    result.set("locations", json::Value(json::Array{physical_location(*path, v.line.value_or(1))}));
  }
  return json::Value(std::move(result));
}

}  // namespace

json::Value sarif_log(const std::vector<Violation>& shown) {
  json::Object driver;
  driver.set("name", json::Value("quorvix"));
  driver.set("informationUri", json::Value(PROJECT_URL));
  driver.set("version", json::Value(program_version));
  driver.set("rules", sarif_rules(shown));
  json::Object tool;
  tool.set("driver", json::Value(std::move(driver)));
  json::Object run;
  run.set("tool", json::Value(std::move(tool)));
  run.set("results", json::list_to_value(shown, sarif_result));
  json::Object log;
  log.set("$schema", json::Value(kSarifSchema));
  log.set("version", json::Value("2.1.0"));
  log.set("runs", json::Value(json::Array{json::Value(std::move(run))}));
  return json::Value(std::move(log));
}

void print_sarif(std::string& out, const std::vector<Violation>& shown) {
  out += json::write_indented(sarif_log(shown));
  out += '\n';
}

}  // namespace quorvix::cli
