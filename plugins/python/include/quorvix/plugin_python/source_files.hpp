#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace quorvix::plugin_python {

// Test directories ("test", "tests"), conftest.py, test_*.py and *_test.py; `path` uses "/".
bool python_is_test_path(std::string_view path);

// The module files below `root`, depth first in the order the file system lists them: regular
// ".py" files outside hidden, "node_modules", "__pycache__" and "venv" directories, and outside
// the test paths when `skip_tests` is set.
std::vector<std::filesystem::path> collect_python_files(const std::filesystem::path& root, bool skip_tests);

}  // namespace quorvix::plugin_python
