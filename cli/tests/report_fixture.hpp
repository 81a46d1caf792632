#pragma once

// The fixture snapshot of the report tests, exact comparison with golden files, and error texts.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "quorvix/graph/snapshot.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/json.hpp"

namespace quorvix::cli::testing {

inline std::string fixture_path(const std::string& relative) {
  return std::string(QUORVIX_SOURCE_DIR) + "/tests/fixtures/report-snapshot/" + relative;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline graph::Snapshot fixture_snapshot() {
  return graph::snapshot_from_value(plugin_api::json::parse(read_text(fixture_path("snapshot.json"))));
}

// Compares with golden/<name>; QUORVIX_UPDATE_GOLDEN=1 rewrites the file instead.
inline void expect_golden(const std::string& name, const std::string& actual) {
  std::string path = fixture_path("golden/" + name);
  if (std::getenv("QUORVIX_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(read_text(path), actual) << "golden file " << path;
}

// The message of the error `body` throws, or "no error".
inline std::string error_text(auto&& body) {
  try {
    body();
  } catch (const plugin_api::Error& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace quorvix::cli::testing
