#include "quorvix/viewer/page.hpp"

#include <fmt/format.h>

#include <array>

#include "assets.hpp"
#include "quorvix/graph/serialize.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::viewer {

namespace {

struct InlineAsset {
  std::string_view placeholder;
  std::string_view open;
  std::string_view (*content)();
  std::string_view close;
};

constexpr std::string_view data_placeholder = R"(<script src="./data.js"></script>)";
// The data elements replace their placeholder after the stylesheet and the two library builds.
constexpr std::size_t data_step = 3;

// The template's references in replacement order.
const std::array<InlineAsset, 16>& inline_assets() {
  static const std::array<InlineAsset, 16> table{{
      {R"(<link rel="stylesheet" href="./index.css">)", "<style>", assets::index_css, "</style>"},
      {R"(<script src="./graphviz.umd.js"></script>)", "<script>", assets::graphviz_umd_js, "</script>"},
      {R"(<script src="./snarkdown.umd.js"></script>)", "<script>", assets::snarkdown_umd_js, "</script>"},
      {R"(<script src="./schema.js"></script>)", "<script>", assets::schema_js, "</script>"},
      {R"(<script src="./diff.js"></script>)", "<script>", assets::diff_js, "</script>"},
      {R"(<script src="./layout.js"></script>)", "<script>", assets::layout_js, "</script>"},
      {R"(<script src="./utils.js"></script>)", "<script>", assets::utils_js, "</script>"},
      {R"(<script src="./modal.js"></script>)", "<script>", assets::modal_js, "</script>"},
      {R"(<script src="./panzoom.js"></script>)", "<script>", assets::panzoom_js, "</script>"},
      {R"(<script src="./diagram.js"></script>)", "<script>", assets::diagram_js, "</script>"},
      {R"(<script src="./ui.js"></script>)", "<script>", assets::ui_js, "</script>"},
      {R"(<script src="./summary.js"></script>)", "<script>", assets::summary_js, "</script>"},
      {R"(<script src="./export-popup.js"></script>)", "<script>", assets::export_popup_js, "</script>"},
      {R"(<script src="./node-table.js"></script>)", "<script>", assets::node_table_js, "</script>"},
      {R"(<script src="./nav.js"></script>)", "<script>", assets::nav_js, "</script>"},
      {R"(<script src="./app.js"></script>)", "<script>", assets::app_js, "</script>"},
  }};
  return table;
}

}  // namespace

std::string snapshot_to_canonical_json(const graph::Snapshot& snapshot) {
  // Outside strings JSON text has no "<", so escaping every one only touches string contents.
  return plugin_api::text::replace_all(graph::snapshot_to_json_text(snapshot, graph::JsonLayout::compact), "<",
                                       "\\u003c");
}

std::string snapshot_json_block(std::string_view id, const graph::Snapshot* snapshot) {
  return fmt::format(R"(<script type="application/json" id="{}">{}</script>)", id,
                     snapshot ? snapshot_to_canonical_json(*snapshot) : "null");
}

std::string render_html_viewer(const graph::Snapshot* baseline, const graph::Snapshot* current) {
  std::string data = snapshot_json_block("qx-baseline", baseline) + "\n" + snapshot_json_block("qx-current", current);
  std::string page(assets::template_html());
  const auto& table = inline_assets();
  for (std::size_t step = 0; step < table.size(); ++step) {
    if (step == data_step) page = plugin_api::text::replace_all(page, data_placeholder, data);
    const InlineAsset& asset = table[step];
    page = plugin_api::text::replace_all(page, asset.placeholder,
                                         fmt::format("{}{}{}", asset.open, asset.content(), asset.close));
  }
  return page;
}

}  // namespace quorvix::viewer
