/*
 * Tests extract_embedded_snapshot on hand-built pages: which pages count as holding no snapshot,
 * that escaped end tags and the space around a payload are accepted, and that bad payloads throw
 * errors carrying the element id and a line and column.
 */
#include "quorvix/viewer/extract.hpp"

#include <gtest/gtest.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/viewer/page.hpp"
#include "sample_snapshot.hpp"

using quorvix::plugin_api::Error;
using quorvix::plugin_api::text::replace_all;
using quorvix::viewer::extract_embedded_snapshot;

namespace {

// Builds the qx-current element as the page writer emits it, with no space before ">", so the
// extractor's needle matches.
std::string element(std::string_view payload) {
  return "<script type=\"application/json\" id=\"qx-current\">" + std::string(payload) + "</script>";
}

// Gives the message of the Error thrown by extraction, or "no error" when extraction returns, so a
// test can compare the whole message.
std::string error_text(const std::string& page) {
  try {
    extract_embedded_snapshot(page, "qx-current");
  } catch (const Error& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace

// None of these pages holds a usable element: there is no element at all, no end tag, an empty
// payload, a spaced null, or a space before ">" that the needle does not match.
TEST(Extract, AbsentEmbeddingsGiveNoSnapshot) {
  for (const std::string& page : {std::string("<html></html>"),
                                 std::string("<script id=\"qx-current\">{\"a\":1}"),  // no end tag
                                 element(""), element("\n  null \n"),
                                 std::string("<script id=\"qx-current\" >{}</script>")}) {
    EXPECT_FALSE(extract_embedded_snapshot(page, "qx-current")) << page;
  }
}

TEST(Extract, EscapedEndTagsAndSurroundingSpaceAreAccepted) {
  std::string json = quorvix::viewer::snapshot_to_canonical_json(sample_snapshot("x </y>"));
  // Write the payload the way other page writers do: "<" raw, "</" as "<\/".
  std::string raw = replace_all(replace_all(json, "\\u003c", "<"), "</", "<\\/");
  // The newlines and spaces around the payload are trimmed before it is parsed.
  auto snapshot = extract_embedded_snapshot(element("\n\n" + raw + "\n "), "qx-current");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->command, "x </y>");
}

TEST(Extract, InvalidPayloadsAreErrorsWithPositions) {
  std::string json = quorvix::viewer::snapshot_to_canonical_json(sample_snapshot("x"));
  EXPECT_EQ(error_text(element("NULL")),
            "parsing embedded snapshot `qx-current`: expected value at line 1 column 1");
  // The payload is json.size() characters, then one space, so the stray x sits at column
  // json.size() + 2, with columns counted from 1. For a 100-character payload the error names
  // column 102.
  EXPECT_EQ(error_text(element(json + " x")),
            "parsing embedded snapshot `qx-current`: trailing characters at line 1 column " +
                std::to_string(json.size() + 2));
  EXPECT_EQ(error_text(element("{\"presets\": [{\"connections\":\n null}]}")),
            "parsing embedded snapshot `qx-current`: invalid type: null, expected a sequence at line 2 column 2");
  // The canonical object starts with "command", so dropping its "{" and adding a first "command"
  // key gives the key twice. Only the start of the message is compared, which leaves the column
  // open.
  std::string duplicated = "{\"command\":\"a\"," + json.substr(1);
  EXPECT_EQ(error_text(element(duplicated)).rfind("parsing embedded snapshot `qx-current`: duplicate field `command` at line 1 column ", 0), 0u)
      << error_text(element(duplicated));
}
