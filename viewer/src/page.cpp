#include "quorvix/viewer/page.hpp"

#include <array>
#include <optional>
#include <utility>

#include "assets.hpp"
#include "quorvix/graph/serialize.hpp"
#include "quorvix/workers/in_order.hpp"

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

// Outside strings JSON text has no "<", so escaping every one only touches string contents.
void append_without_markup(std::string& out, std::string_view json) {
  std::size_t from = 0;
  for (std::size_t at; (at = json.find('<', from)) != std::string_view::npos; from = at + 1) {
    out.append(json.substr(from, at - from));
    out.append("\\u003c");
  }
  out.append(json.substr(from));
}

void append_json_block(std::string& out, std::string_view id, const std::string* json) {
  out.append(R"(<script type="application/json" id=")").append(id).append("\">");
  if (json) {
    append_without_markup(out, *json);
  } else {
    out.append("null");
  }
  out.append("</script>");
}

std::optional<std::string> compact_json(const graph::Snapshot* snapshot) {
  if (!snapshot) return std::nullopt;
  return graph::snapshot_to_json_text(*snapshot, graph::JsonLayout::compact);
}

}  // namespace

std::string snapshot_to_canonical_json(const graph::Snapshot& snapshot) {
  std::string out;
  append_without_markup(out, graph::snapshot_to_json_text(snapshot, graph::JsonLayout::compact));
  return out;
}

std::string snapshot_json_block(std::string_view id, const graph::Snapshot* snapshot) {
  std::string out;
  const auto json = compact_json(snapshot);
  append_json_block(out, id, json ? &*json : nullptr);
  return out;
}

namespace {

// One pass over the template: a page holds snapshots of tens of megabytes, and splicing each asset
// into the whole text in turn would copy all of it once per asset. The placeholders stand in the
// template once each and in table order, and none can appear in what replaces them (assets hold no
// "</script" and the data no "<"), so this gives what replacing them one after another would.
// The current snapshot's payload is left out; `current_at` is where it goes.
std::string page_frame(const std::optional<std::string>& baseline_json, std::size_t& current_at) {
  const std::string_view page_template = assets::template_html();
  const auto& table = inline_assets();

  std::size_t size = page_template.size() + 256;
  if (baseline_json) size += baseline_json->size() + baseline_json->size() / 8;
  for (const InlineAsset& asset : table) size += asset.content().size() + asset.open.size() + asset.close.size();
  std::string page;
  page.reserve(size);

  std::size_t from = 0;
  auto splice = [&](std::string_view placeholder, auto&& append_replacement) {
    const std::size_t at = page_template.find(placeholder, from);
    if (at == std::string_view::npos) return;
    page.append(page_template.substr(from, at - from));
    append_replacement();
    from = at + placeholder.size();
  };
  for (std::size_t step = 0; step < table.size(); ++step) {
    if (step == data_step) {
      splice(data_placeholder, [&] {
        append_json_block(page, "qx-baseline", baseline_json ? &*baseline_json : nullptr);
        page.push_back('\n');
        page.append(R"(<script type="application/json" id="qx-current">)");
        current_at = page.size();
        page.append("</script>");
      });
    }
    const InlineAsset& asset = table[step];
    splice(asset.placeholder, [&] { page.append(asset.open).append(asset.content()).append(asset.close); });
  }
  page.append(page_template.substr(from));
  return page;
}

// A piece of the current snapshot's text made compact with every "<" escaped, in place. A piece
// never ends inside a string, so each can be made compact on its own.
void prepare_payload_piece(std::string& piece) {
  graph::compact_json_text(piece);
  if (piece.find('<') == std::string::npos) return;
  std::string escaped;
  append_without_markup(escaped, piece);
  piece = std::move(escaped);
}

}  // namespace

void write_html_viewer(const graph::Snapshot* baseline, std::vector<std::string> current_json,
                       const std::function<void(std::string_view)>& write) {
  std::size_t at = 0;
  const std::string frame = page_frame(compact_json(baseline), at);
  write(std::string_view(frame).substr(0, at));
  // The pieces are most of a large page: they are prepared on the workers, each written as soon
  // as it and those before it are ready.
  workers::run_in_order(
      current_json.size(), [&](std::size_t i) { prepare_payload_piece(current_json[i]); },
      [&](std::size_t i) { write(current_json[i]); }, workers::worker_count());
  write(std::string_view(frame).substr(at));
}

std::string render_html_viewer(const graph::Snapshot* baseline, const graph::Snapshot* current) {
  std::vector<std::string> current_json;
  if (current) {
    graph::write_snapshot_json(*current, graph::JsonLayout::compact,
                               [&](std::string piece) { current_json.push_back(std::move(piece)); });
  } else {
    current_json.emplace_back("null");
  }
  std::string page;
  write_html_viewer(baseline, std::move(current_json), [&](std::string_view piece) { page += piece; });
  return page;
}

}  // namespace quorvix::viewer
