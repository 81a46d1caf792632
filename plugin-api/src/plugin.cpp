/*
 * Supplies the answers LanguagePlugin gives when a plugin overrides nothing: no tool versions, the
 * default presets unchanged, and no thresholds. It also converts a Preset to and from a JSON
 * object and leaves optional members out when they are empty.
 */
#include "quorvix/plugin_api/plugin.hpp"

#include <array>

#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::plugin_api {

ToolVersions LanguagePlugin::versions(const std::filesystem::path&, const AnalyzeOptions&) const {
  return {};
}

std::vector<Preset> LanguagePlugin::presets(std::vector<Preset> defaults, const AnalyzeOptions&) const {
  // The defaults come back as given, so a plugin that does not override this offers exactly them.
  return defaults;
}

std::map<std::string, Thresholds> LanguagePlugin::thresholds() const { return {}; }

json::Value preset_to_value(const Preset& preset) {
  json::Object object;
  json::put_string_field(object, "id", preset.id);
  json::put_string_field(object, "label", preset.label);
  json::put_string_field(object, "title", preset.title);
  json::put_string_field(object, "prompt", preset.prompt);
  if (preset.doc_url) json::put_string_field(object, "doc_url", *preset.doc_url);
  json::put_string_field(object, "sort_metric", preset.sort_metric);
  // An empty connection list writes no member, and reading that back leaves connections empty, so
  // the value survives the round trip.
  if (!preset.connections.empty()) object.set("connections", json::string_list_to_value(preset.connections));
  return json::Value(std::move(object));
}

Preset preset_from_value(const json::Value& value) {
  static constexpr std::array<json::FieldSpec, 7> fields = {{
      {"id", json::Need::required},
      {"label", json::Need::required},
      {"title", json::Need::required},
      {"prompt", json::Need::required},
      {"doc_url", json::Need::optional},
      {"sort_metric", json::Need::required},
      {"connections", json::Need::optional},
  }};
  Preset preset;
  // The array is indexed by field position. Fields 4 and 6 have their own cases, so only 0 to 3
  // and 5 reach the default branch. For example, field 5 ("sort_metric") writes through texts[5].
  std::string* texts[] = {&preset.id, &preset.label, &preset.title, &preset.prompt, nullptr, &preset.sort_metric};
  json::read_record(value, json::RecordSpec{"Preset", fields}, [&](std::size_t field, const json::Value& member) {
    switch (field) {
      case 4: preset.doc_url = json::optional_string_from_value(member); break;
      case 6: preset.connections = json::string_list_from_value(member); break;
      default: *texts[field] = json::string_from_value(member);
    }
  });
  return preset;
}

}  // namespace quorvix::plugin_api
