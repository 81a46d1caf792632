/*
 * Checks the page render_html_viewer produces. Every asset reference is inlined, and the data
 * elements sit in the head after the stylesheet. Text outside the snapshot data is ASCII, and
 * payloads hold no "<" and read back unchanged. The template holds each placeholder once, in
 * replacement order. A page streamed from written pieces equals the rendered one.
 */
#include "quorvix/viewer/page.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "quorvix/graph/serialize.hpp"
#include "quorvix/viewer/extract.hpp"
#include "sample_snapshot.hpp"

using quorvix::viewer::extract_embedded_snapshot;
using quorvix::viewer::render_html_viewer;
using quorvix::viewer::write_html_viewer;
using quorvix::viewer::snapshot_to_canonical_json;

TEST(Page, EveryReferenceIsInlinedAndTheDataSitsInTheHead) {
  auto current = sample_snapshot("quorvix report");
  // With no baseline, the qx-baseline element must carry null.
  std::string page = render_html_viewer(nullptr, &current);

  // No relative src and no stylesheet href may survive, so the page loads nothing from files
  // beside it.
  EXPECT_EQ(page.find("src=\"./"), std::string::npos);
  EXPECT_EQ(page.find("href=\"./index.css\""), std::string::npos);
  // The baseline element, a newline and then the current element: the exact text the data
  // placeholder is replaced with.
  std::string data = "<script type=\"application/json\" id=\"qx-baseline\">null</script>\n"
                     "<script type=\"application/json\" id=\"qx-current\">" +
                     snapshot_to_canonical_json(current) + "</script>";
  std::size_t at = page.find(data);
  ASSERT_NE(at, std::string::npos);
  // The data must come before the end of the head and after the inlined stylesheet.
  EXPECT_LT(at, page.find("</head>"));
  EXPECT_LT(page.find("<style>"), at);
  // Both library builds' own text shows up, so they were inlined as well.
  EXPECT_NE(page.find("Graphviz"), std::string::npos);
  EXPECT_NE(page.find("snarkdown"), std::string::npos);
}

// Chromium decodes a stretch of page text holding a character beyond Latin-1 as two-byte text,
// snapshot data and all; the page's own text adds none.
TEST(Page, EverythingButTheSnapshotDataIsAscii) {
  auto baseline = sample_snapshot("quorvix report --baseline old.json");
  auto current = sample_snapshot("quorvix report");
  const std::string page = render_html_viewer(&baseline, &current);
  // The scan skips from the baseline element's opening tag to the current element's end tag,
  // because the snapshot payloads may hold non-ASCII text.
  const std::size_t data_from = page.find("<script type=\"application/json\" id=\"qx-baseline\">");
  const std::size_t data_to = page.find("</script>", page.find("id=\"qx-current\">"));
  ASSERT_NE(data_from, std::string::npos);
  ASSERT_NE(data_to, std::string::npos);
  for (std::size_t at = 0; at < page.size(); ++at) {
    if (at == data_from) at = data_to;
    ASSERT_LT(static_cast<unsigned char>(page[at]), 0x80) << "at byte " << at << ": " << page.substr(at, 40);
  }
  // The page's own non-ASCII characters must appear as an HTML character reference, a JavaScript
  // escape and a CSS escape.
  EXPECT_NE(page.find(R"(title="Snapshot details &amp; actions">&#x2699;</button>)"), std::string::npos);
  EXPECT_NE(page.find(R"('Loading Graphviz\u2026')"), std::string::npos);
  EXPECT_NE(page.find(R"(content: " \0025b2 ")"), std::string::npos);
}

TEST(Page, PayloadHasNoMarkupAndReadsBackUnchanged) {
  auto baseline = sample_snapshot("quorvix report --baseline old.json");
  // The command holds an end tag and a comment opener that would end or disturb the script element
  // if written raw.
  auto current = sample_snapshot("quorvix report </script><!--");
  std::string payload = snapshot_to_canonical_json(current);
  EXPECT_EQ(payload.find('<'), std::string::npos);
  EXPECT_NE(payload.find("\\u003c/script>\\u003c!--"), std::string::npos);
  EXPECT_EQ(payload.find("{\"command\":"), 0u) << "canonical compact form";

  std::string page = render_html_viewer(&baseline, &current);
  auto read_current = extract_embedded_snapshot(page, "qx-current");
  auto read_baseline = extract_embedded_snapshot(page, "qx-baseline");
  ASSERT_TRUE(read_current && read_baseline);
  // Re-serialising what was read back gives the same canonical text, so the round trip loses
  // nothing.
  EXPECT_EQ(snapshot_to_canonical_json(*read_current), payload);
  EXPECT_EQ(read_current->command, "quorvix report </script><!--");
  EXPECT_EQ(snapshot_to_canonical_json(*read_baseline), snapshot_to_canonical_json(baseline));
}

TEST(Page, TemplateHoldsEachPlaceholderOnceInRunningOrder) {
  // Reads the template from the source tree, not the compiled-in copy.
  std::ifstream in(std::string(QUORVIX_SOURCE_DIR) + "/viewer/assets/template.html", std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string page = read.str();
  // Lists the placeholders in the order page_frame replaces them: the stylesheet, the two library
  // builds, the data, then the scripts. Its single forward pass depends on this order.
  std::vector<std::string> placeholders{"<link rel=\"stylesheet\" href=\"./index.css\">"};
  for (const char* name : {"graphviz.umd", "snarkdown.umd", "data", "schema", "diff", "layout", "utils", "modal",
                           "panzoom", "diagram", "ui", "summary", "export-popup", "node-table", "nav", "app"}) {
    placeholders.push_back(std::string("<script src=\"./") + name + ".js\"></script>");
  }
  std::size_t previous = 0;
  for (const auto& placeholder : placeholders) {
    std::size_t at = page.find(placeholder);
    ASSERT_NE(at, std::string::npos) << placeholder;
    // Each placeholder is replaced once, so a second copy would be left in the page as a
    // reference.
    EXPECT_EQ(page.find(placeholder, at + 1), std::string::npos) << placeholder << " occurs twice";
    EXPECT_LT(previous, at) << placeholder << " out of order";
    previous = at;
  }
  // The data placeholder must sit in the head, where the data elements are expected to end up.
  EXPECT_LT(page.find("./data.js"), page.find("</head>"));
}

TEST(Page, MadeFromTheWrittenSnapshotPiecesItIsTheSamePage) {
  using quorvix::graph::JsonLayout;
  const quorvix::graph::Snapshot baseline = sample_snapshot("quorvix report --baseline old.json");
  // Whitespace, quotes, backslashes and markup inside strings, at the text's ends too.
  for (std::string command : {"quorvix report \"a  b\\\" <x>\t\n\\", "<", "x<<"}) {
    auto current = sample_snapshot(command);
    for (JsonLayout layout : {JsonLayout::indented, JsonLayout::compact}) {
      for (const quorvix::graph::Snapshot* base : {static_cast<const quorvix::graph::Snapshot*>(nullptr), &baseline}) {
        std::vector<std::string> pieces;
        // Both layouts are tried: indented pieces must come out as the compact text
        // render_html_viewer embeds.
        quorvix::graph::write_snapshot_json(current, layout, [&](std::string piece) { pieces.push_back(piece); });
        // A trailing newline piece is expected to leave the page unchanged, since each piece is
        // compacted before it is written.
        pieces.emplace_back("\n");
        std::string page;
        write_html_viewer(base, pieces, [&](std::string_view piece) { page += piece; });
        // With and without a baseline, the streamed page must equal the rendered page byte for
        // byte.
        EXPECT_EQ(page, render_html_viewer(base, &current)) << command;
      }
    }
  }
}
