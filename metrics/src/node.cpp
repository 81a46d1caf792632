#include "quorvix/metrics/node.hpp"

#include <string>
#include <vector>

namespace quorvix::metrics {

TSFieldId field_id(const TSLanguage* language, std::string_view name) {
  struct Known {
    const TSLanguage* language;
    std::string name;
    TSFieldId id;
  };
  // A walk asks for a handful of fields, so a short list searched in turn is quickest.
  thread_local std::vector<Known> known;
  for (const Known& field : known) {
    if (field.language == language && field.name == name) return field.id;
  }
  const TSFieldId id = ts_language_field_id_for_name(language, name.data(), static_cast<std::uint32_t>(name.size()));
  known.push_back({language, std::string(name), id});
  return id;
}

}  // namespace quorvix::metrics
