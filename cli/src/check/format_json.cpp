/*
 * Writes findings as JSON: a bare array when there is no baseline verdict, otherwise an object
 * with "verdict" and then "violations". Both forms end with a line feed.
 */
#include "check/formats.hpp"

namespace quorvix::cli {

namespace json = plugin_api::json;

void print_json(std::string& out, const std::vector<Violation>& shown, const std::optional<std::string>& verdict) {
  if (!verdict) {
    out += write_violations_json(shown);
  } else {
    json::Object document;
    document.set("verdict", json::Value(*verdict));
    document.set("violations", violations_to_value(shown));
    out += json::write_indented(json::Value(std::move(document)));
  }
  out += '\n';
}

}  // namespace quorvix::cli
