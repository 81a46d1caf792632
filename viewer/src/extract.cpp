/*
 * Finds the element with the given id in a report page, undoes "<\/" escaping in its text and
 * parses that text with the plugin API's JSON reader. Any parse error is rethrown with a prefix
 * naming the element id.
 */
#include "quorvix/viewer/extract.hpp"

#include <fmt/format.h>

#include <string>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/json_record.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::viewer {

graph::Snapshot parse_snapshot_json(std::string_view text) {
  return plugin_api::json::read_from_text(text, graph::snapshot_from_value);
}

std::optional<graph::Snapshot> extract_embedded_snapshot(std::string_view page, std::string_view id) {
  // The needle needs the id's closing quote followed directly by ">", so an element with a space
  // or another attribute after the id is not found. Only the first match is used.
  const std::string needle = fmt::format("id=\"{}\">", id);
  std::size_t start = page.find(needle);
  if (start == std::string_view::npos) return std::nullopt;
  start += needle.size();
  // The first "</script>" after the id ends the payload. Without one, the page counts as holding
  // no snapshot.
  std::size_t end = page.find("</script>", start);
  if (end == std::string_view::npos) return std::nullopt;

  std::string_view element = plugin_api::text::trim_unicode_space(page.substr(start, end - start));
  // Blank text, or the literal null that a page writes for a missing side, means no snapshot.
  if (element.empty() || element == "null") return std::nullopt;

  // A page may carry its payload with each "</" written as "<\/".
  std::string payload = plugin_api::text::replace_all(element, "<\\/", "</");
  return plugin_api::with_context(fmt::format("parsing embedded snapshot `{}`", id),
                                  [&] { return parse_snapshot_json(payload); });
}

}  // namespace quorvix::viewer
