/*
 * Declares the records that describe how a level's attributes, node, edge and cycle kinds,
 * attribute groups and grouping are labelled and shown, most of their fields optional text. Each
 * record has a free function pair that turns it into a json::Value and back. The Level record in
 * plugin.hpp gathers these records into Dictionary maps keyed by name. LanguagePlugin::thresholds
 * returns Thresholds by name as well.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "quorvix/plugin_api/attrs.hpp"

namespace quorvix::plugin_api {

// Two numeric cutoffs, info and warning; both stay 0 unless set, and AttributeSpec holds one set
// only when its thresholds field is present.
struct Thresholds {
  double info = 0;
  double warning = 0;
};

struct AttributeSpec {
  // A spec built without naming a type holds string values.
  ValueType value_type = ValueType::Str;
  std::optional<std::string> label;
  std::optional<std::string> name;
  std::optional<std::string> short_label;  // JSON key "short"
  std::optional<std::string> description;
  std::optional<std::string> formula;
  std::optional<std::string> calc;
  std::optional<std::string> direction;
  std::optional<bool> abbreviate;
  std::optional<std::string> group;
  std::optional<Thresholds> thresholds;

  static AttributeSpec make(ValueType type, std::string label);  // the constructor `AttributeSpec::new`
};

struct EdgeKindSpec {
  // An edge kind is not a flow unless this is set.
  bool flow = false;
  std::optional<std::string> label;
  std::optional<std::string> description;
};

struct NodeKindSpec {
  std::optional<std::string> label;
  std::optional<std::string> plural;
  std::optional<std::string> fill;
  std::optional<std::string> stroke;
  std::optional<bool> external;
};

struct CycleKindSpec {
  std::optional<std::string> label;
  std::optional<std::string> description;
};

struct AttributeGroup {
  std::optional<std::string> label;
  std::optional<std::string> description;
};

struct Grouping {
  std::optional<std::string> key;
  std::optional<std::string> function;
};

// A std::map keyed by name, so entries iterate in sorted key order and each name appears once.
template <typename T>
using Dictionary = std::map<std::string, T>;

Dictionary<NodeKindSpec> default_node_kinds();
Dictionary<CycleKindSpec> default_cycle_kinds();

// JSON forms: optional fields are written only when present; reading accepts an object by key or
// an array by position.
json::Value attribute_spec_to_value(const AttributeSpec& spec);
AttributeSpec attribute_spec_from_value(const json::Value& value);
json::Value thresholds_to_value(const Thresholds& thresholds);
Thresholds thresholds_from_value(const json::Value& value);
json::Value edge_kind_spec_to_value(const EdgeKindSpec& spec);
EdgeKindSpec edge_kind_spec_from_value(const json::Value& value);
json::Value node_kind_spec_to_value(const NodeKindSpec& spec);
NodeKindSpec node_kind_spec_from_value(const json::Value& value);
json::Value cycle_kind_spec_to_value(const CycleKindSpec& spec);
CycleKindSpec cycle_kind_spec_from_value(const json::Value& value);
json::Value attribute_group_to_value(const AttributeGroup& group);
AttributeGroup attribute_group_from_value(const json::Value& value);
json::Value grouping_to_value(const Grouping& grouping);
Grouping grouping_from_value(const json::Value& value);

}  // namespace quorvix::plugin_api
