/*
 * Converts a LevelGraph, its UI settings and its cycle groups to and from JSON values. Each record
 * has a field table, and read_record hands each member to a callback together with that member's
 * index in the table, so the cases in each reader must follow the table order. Writing can leave
 * the nodes and edges as empty arrays, which lets serialize.cpp build an outline of the snapshot
 * and write those arrays itself.
 */
#include "quorvix/graph/level_graph.hpp"
#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::graph {

namespace json = plugin_api::json;
using json::Need;
using json::Object;
using json::Value;

namespace {

// These positions are the case numbers in level_graph_from_value. Inserting or reordering a name
// shifts every case after it.
constexpr json::FieldSpec kLevelGraphFields[] = {
    {"edge_kinds"}, {"node_attributes"}, {"edge_attributes"}, {"attribute_groups"}, {"node_kinds"},
    {"cycle_kinds"}, {"nodes"}, {"edges"}, {"cycles"}, {"stats"}, {"ui"}};
constexpr json::RecordSpec kLevelGraph{"LevelGraph", kLevelGraphFields};

// default_sort and grouping are marked optional. grouping is last, so the reader's default case
// handles it.
constexpr json::FieldSpec kLevelUiFields[] = {
    {"default_sort", Need::optional}, {"sort_metrics"}, {"size_metrics"}, {"card_metrics"}, {"columns"},
    {"summary_metrics"}, {"grouping", Need::optional}};
constexpr json::RecordSpec kLevelUi{"LevelUi", kLevelUiFields};

// Index 0 is kind and index 1 is nodes, which cycle_group_from_value tells apart with a single if.
constexpr json::FieldSpec kCycleGroupFields[] = {{"kind"}, {"nodes"}};
constexpr json::RecordSpec kCycleGroup{"CycleGroup", kCycleGroupFields};

}  // namespace

// Every member is held by value, so a member-wise copy already shares nothing.
LevelGraph clone_level_graph(const LevelGraph& level) { return level; }

std::vector<std::string> strings_from_json_array(const Value& value) { return json::string_list_from_value(value); }

Value cycle_group_to_value(const CycleGroup& group) {
  Object object;
  json::put_str_field(object, "kind", group.kind);
  object.set("nodes", json::string_list_to_value(group.nodes));
  return object;
}

CycleGroup cycle_group_from_value(const Value& value) {
  CycleGroup group;
  json::read_record(value, kCycleGroup, [&](std::size_t field, const Value& member) {
    if (field == 0) {
      group.kind = json::string_from_value(member);
    } else {
      group.nodes = strings_from_json_array(member);
    }
  });
  return group;
}

Value level_ui_to_value(const LevelUi& ui) {
  Object object;
  // Optional members are written only when set, matching Need::optional in kLevelUiFields, so an
  // unset value stays unset through a round trip.
  if (ui.default_sort) json::put_str_field(object, "default_sort", *ui.default_sort);
  object.set("sort_metrics", json::string_list_to_value(ui.sort_metrics));
  object.set("size_metrics", json::string_list_to_value(ui.size_metrics));
  object.set("card_metrics", json::string_list_to_value(ui.card_metrics));
  object.set("columns", json::string_list_to_value(ui.columns));
  object.set("summary_metrics", json::string_list_to_value(ui.summary_metrics));
  if (ui.grouping) object.set("grouping", plugin_api::grouping_to_value(*ui.grouping));
  return object;
}

LevelUi level_ui_from_value(const Value& value) {
  LevelUi ui;
  json::read_record(value, kLevelUi, [&](std::size_t field, const Value& member) {
    switch (field) {
      case 0: ui.default_sort = json::optional_string_from_value(member); break;
      case 1: ui.sort_metrics = strings_from_json_array(member); break;
      case 2: ui.size_metrics = strings_from_json_array(member); break;
      case 3: ui.card_metrics = strings_from_json_array(member); break;
      case 4: ui.columns = strings_from_json_array(member); break;
      case 5: ui.summary_metrics = strings_from_json_array(member); break;
      // Reached only for index 6, grouping.
      default: ui.grouping = json::optional_from_value(member, plugin_api::grouping_from_value); break;
    }
  });
  return ui;
}

Value level_graph_to_value(const LevelGraph& level, NodesAndEdges content) {
  Object object;
  object.set("edge_kinds", json::map_to_value(level.edge_kinds, plugin_api::edge_kind_spec_to_value));
  object.set("node_attributes", json::map_to_value(level.node_attributes, plugin_api::attribute_spec_to_value));
  object.set("edge_attributes", json::map_to_value(level.edge_attributes, plugin_api::attribute_spec_to_value));
  object.set("attribute_groups", json::map_to_value(level.attribute_groups, plugin_api::attribute_group_to_value));
  object.set("node_kinds", json::map_to_value(level.node_kinds, plugin_api::node_kind_spec_to_value));
  object.set("cycle_kinds", json::map_to_value(level.cycle_kinds, plugin_api::cycle_kind_spec_to_value));
  // Any content value other than included writes empty arrays, so the record still has every field
  // that kLevelGraph lists.
  const bool included = content == NodesAndEdges::included;
  object.set("nodes", included ? json::list_to_value(level.nodes, plugin_api::node_to_value) : Value(json::Array{}));
  object.set("edges", included ? json::list_to_value(level.edges, plugin_api::edge_to_value) : Value(json::Array{}));
  object.set("cycles", json::list_to_value(level.cycles, cycle_group_to_value));
  object.set("stats", json::map_to_value(level.stats, plugin_api::attr_value_to_value));
  object.set("ui", level_ui_to_value(level.ui));
  return object;
}

LevelGraph level_graph_from_value(const Value& value) {
  LevelGraph level;
  json::read_record(value, kLevelGraph, [&](std::size_t field, const Value& member) {
    switch (field) {
      case 0: level.edge_kinds = json::map_from_value(member, plugin_api::edge_kind_spec_from_value); break;
      case 1: level.node_attributes = json::map_from_value(member, plugin_api::attribute_spec_from_value); break;
      case 2: level.edge_attributes = json::map_from_value(member, plugin_api::attribute_spec_from_value); break;
      case 3: level.attribute_groups = json::map_from_value(member, plugin_api::attribute_group_from_value); break;
      case 4: level.node_kinds = json::map_from_value(member, plugin_api::node_kind_spec_from_value); break;
      case 5: level.cycle_kinds = json::map_from_value(member, plugin_api::cycle_kind_spec_from_value); break;
      // Nodes and edges are read through read_node_map and read_edge_map, while cycles use the
      // local reader.
      case 6: level.nodes = json::list_from_value(member, plugin_api::read_node_map); break;
      case 7: level.edges = json::list_from_value(member, plugin_api::read_edge_map); break;
      case 8: level.cycles = json::list_from_value(member, cycle_group_from_value); break;
      case 9: level.stats = json::map_from_value(member, plugin_api::read_attr_value); break;
      // Reached only for index 10, ui.
      default: level.ui = level_ui_from_value(member); break;
    }
  });
  return level;
}

}  // namespace quorvix::graph
