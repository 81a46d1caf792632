#pragma once

#include <string_view>

// The page's texts, compiled in from viewer/assets and the two library builds.
namespace quorvix::viewer::assets {

std::string_view template_html();
std::string_view index_css();
std::string_view graphviz_umd_js();
std::string_view snarkdown_umd_js();
std::string_view schema_js();
std::string_view diff_js();
std::string_view layout_js();
std::string_view utils_js();
std::string_view modal_js();
std::string_view panzoom_js();
std::string_view diagram_js();
std::string_view ui_js();
std::string_view summary_js();
std::string_view export_popup_js();
std::string_view node_table_js();
std::string_view nav_js();
std::string_view app_js();

}  // namespace quorvix::viewer::assets
