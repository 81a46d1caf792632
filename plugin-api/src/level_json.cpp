/*
 * Converts the level records to and from json::Value. Writers add one key per field and, through
 * put_if, leave out any optional that is unset instead of writing null. Readers hand
 * json::read_record a table of FieldSpecs and a callback that receives each present member with
 * its index in that table. Each switch or pointer array must therefore list fields in the same
 * order as its table. Records made of only two optional texts share TextPairForm, which reaches
 * their members through member pointers.
 */
#include <array>

#include "quorvix/plugin_api/json_record.hpp"
#include "quorvix/plugin_api/level.hpp"

namespace quorvix::plugin_api {

namespace {

using json::FieldSpec;
using json::Need;
using json::RecordSpec;

// Unlike json::put_optional_string_field, an unset value adds no key at all.
void put_if(json::Object& object, std::string key, const std::optional<std::string>& text) {
  if (text) json::put_string_field(object, std::move(key), *text);
}

void put_if(json::Object& object, std::string key, std::optional<bool> flag) {
  if (flag) json::put_bool_field(object, std::move(key), *flag);
}

// The records made of two optional texts share one form.
template <typename T>
struct TextPairForm {
  using Member = std::optional<std::string> T::*;
  std::string_view name;
  std::array<FieldSpec, 2> fields;
  std::array<Member, 2> members;

  // fields[i] names the key and members[i] the member it holds, so the two arrays must stay
  // aligned.
  json::Value write(const T& record) const {
    json::Object object;
    for (std::size_t i = 0; i < 2; ++i) put_if(object, std::string(fields[i].key), record.*members[i]);
    return json::Value(std::move(object));
  }

  T read(const json::Value& value) const {
    T record;
    // The field index from read_record picks the member pointer directly.
    json::read_record(value, RecordSpec{name, fields}, [&](std::size_t field, const json::Value& member) {
      record.*members[field] = json::optional_string_from_value(member);
    });
    return record;
  }
};

template <typename T>
constexpr TextPairForm<T> labelled_form(std::string_view name) {
  // For records whose two texts are named label and description; the key order here is the field
  // index order.
  return {name, {{{"label", Need::optional}, {"description", Need::optional}}}, {&T::label, &T::description}};
}

constexpr auto cycle_kind_form = labelled_form<CycleKindSpec>("CycleKindSpec");
constexpr auto attribute_group_form = labelled_form<AttributeGroup>("AttributeGroup");
// Grouping's texts are key and function, so its form is spelled out rather than built by
// labelled_form.
constexpr TextPairForm<Grouping> grouping_form{
    "Grouping", {{{"key", Need::optional}, {"function", Need::optional}}}, {&Grouping::key, &Grouping::function}};

}  // namespace

json::Value thresholds_to_value(const Thresholds& thresholds) {
  json::Object object;
  json::put_f64_field(object, "info", thresholds.info);
  json::put_f64_field(object, "warning", thresholds.warning);
  return json::Value(std::move(object));
}

Thresholds thresholds_from_value(const json::Value& value) {
  // Both keys are required; index 0 fills info and index 1 fills warning.
  static constexpr std::array<FieldSpec, 2> fields = {{{"info", Need::required}, {"warning", Need::required}}};
  Thresholds thresholds;
  json::read_record(value, RecordSpec{"Thresholds", fields}, [&](std::size_t field, const json::Value& member) {
    (field == 0 ? thresholds.info : thresholds.warning) = json::f64_from_value(member);
  });
  return thresholds;
}

json::Value attribute_spec_to_value(const AttributeSpec& spec) {
  json::Object object;
  // value_type is always written because the reader requires it; the spec field short_label is
  // stored under the key "short".
  object.set("value_type", value_type_to_value(spec.value_type));
  put_if(object, "label", spec.label);
  put_if(object, "name", spec.name);
  put_if(object, "short", spec.short_label);
  put_if(object, "description", spec.description);
  put_if(object, "formula", spec.formula);
  put_if(object, "calc", spec.calc);
  put_if(object, "direction", spec.direction);
  put_if(object, "abbreviate", spec.abbreviate);
  put_if(object, "group", spec.group);
  // Thresholds are nested as their own object only when set.
  if (spec.thresholds) object.set("thresholds", thresholds_to_value(*spec.thresholds));
  return json::Value(std::move(object));
}

AttributeSpec attribute_spec_from_value(const json::Value& value) {
  static constexpr std::array<FieldSpec, 11> fields = {{
      {"value_type", Need::required},
      {"label", Need::optional},
      {"name", Need::optional},
      {"short", Need::optional},
      {"description", Need::optional},
      {"formula", Need::optional},
      {"calc", Need::optional},
      {"direction", Need::optional},
      {"abbreviate", Need::optional},
      {"group", Need::optional},
      {"thresholds", Need::optional},
  }};
  AttributeSpec spec;
  // Indexed by field number. The nulls at 0 and 8 mark value_type and abbreviate, which the switch
  // reads itself. Field 10, thresholds, lies past the end of the array and likewise has its own
  // case.
  std::optional<std::string>* texts[] = {nullptr,           &spec.label,   &spec.name,
                                         &spec.short_label, &spec.description, &spec.formula,
                                         &spec.calc,        &spec.direction,   nullptr,
                                         &spec.group};
  json::read_record(value, RecordSpec{"AttributeSpec", fields}, [&](std::size_t field, const json::Value& member) {
    switch (field) {
      case 0: spec.value_type = value_type_from_value(member); break;
      case 8: spec.abbreviate = json::optional_bool_from_value(member); break;
      case 10: spec.thresholds = json::optional_from_value(member, thresholds_from_value); break;
      default: *texts[field] = json::optional_string_from_value(member);
    }
  });
  return spec;
}

json::Value edge_kind_spec_to_value(const EdgeKindSpec& spec) {
  json::Object object;
  // flow is always written, matching its required field on read.
  json::put_bool_field(object, "flow", spec.flow);
  put_if(object, "label", spec.label);
  put_if(object, "description", spec.description);
  return json::Value(std::move(object));
}

EdgeKindSpec edge_kind_spec_from_value(const json::Value& value) {
  static constexpr std::array<FieldSpec, 3> fields = {{
      {"flow", Need::required},
      {"label", Need::optional},
      {"description", Need::optional},
  }};
  EdgeKindSpec spec;
  json::read_record(value, RecordSpec{"EdgeKindSpec", fields}, [&](std::size_t field, const json::Value& member) {
    switch (field) {
      case 0: spec.flow = json::bool_from_value(member); break;
      case 1: spec.label = json::optional_string_from_value(member); break;
      case 2: spec.description = json::optional_string_from_value(member); break;
    }
  });
  return spec;
}

json::Value node_kind_spec_to_value(const NodeKindSpec& spec) {
  json::Object object;
  put_if(object, "label", spec.label);
  put_if(object, "plural", spec.plural);
  put_if(object, "fill", spec.fill);
  put_if(object, "stroke", spec.stroke);
  put_if(object, "external", spec.external);
  return json::Value(std::move(object));
}

NodeKindSpec node_kind_spec_from_value(const json::Value& value) {
  static constexpr std::array<FieldSpec, 5> fields = {{
      {"label", Need::optional},
      {"plural", Need::optional},
      {"fill", Need::optional},
      {"stroke", Need::optional},
      {"external", Need::optional},
  }};
  NodeKindSpec spec;
  // Fields 0 to 3 are the texts in table order; field 4 is the only flag.
  std::optional<std::string>* texts[] = {&spec.label, &spec.plural, &spec.fill, &spec.stroke};
  json::read_record(value, RecordSpec{"NodeKindSpec", fields}, [&](std::size_t field, const json::Value& member) {
    if (field == 4) {
      spec.external = json::optional_bool_from_value(member);
    } else {
      *texts[field] = json::optional_string_from_value(member);
    }
  });
  return spec;
}

// These wrappers give each two-text record the same pair of to/from functions that the other
// records have.
json::Value cycle_kind_spec_to_value(const CycleKindSpec& spec) { return cycle_kind_form.write(spec); }

CycleKindSpec cycle_kind_spec_from_value(const json::Value& value) { return cycle_kind_form.read(value); }

json::Value attribute_group_to_value(const AttributeGroup& group) { return attribute_group_form.write(group); }

AttributeGroup attribute_group_from_value(const json::Value& value) { return attribute_group_form.read(value); }

json::Value grouping_to_value(const Grouping& grouping) { return grouping_form.write(grouping); }

Grouping grouping_from_value(const json::Value& value) { return grouping_form.read(value); }

}  // namespace quorvix::plugin_api
