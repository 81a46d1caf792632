// Reads and parses Rust files one by one, each alone, as the Rust plugin reads a module file:
//   quorvix_rust_file_sweep < LIST   (one path a line)
// Prints a line per file that is not plainly accepted: "refused", "unreadable" or "recovered"
// (parsed, with syntax errors let through inside an item), a tab, the path, a tab and the
// reason; then a line of counts. bench/rust-grammar-sweep.sh runs it over Debian's crates.
#include <cstdio>
#include <iostream>
#include <string>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/rust_syntax/parse.hpp"

int main() {
  std::size_t files = 0, refused = 0, unreadable = 0, recovered = 0, mended = 0;
  std::string path;
  while (std::getline(std::cin, path)) {
    ++files;
    std::string text;
    try {
      text = quorvix::plugin_api::read_utf8_file(path, quorvix::plugin_api::kSourceFileLimit);
    } catch (const quorvix::plugin_api::Error& error) {
      ++unreadable;
      std::printf("unreadable\t%s\t%s\n", path.c_str(), error.what());
      continue;
    }
    try {
      const auto parsed = quorvix::rust_syntax::parse_rust(text);
      mended += parsed.mended ? 1 : 0;
      if (parsed.errors_in_items) {
        ++recovered;
        std::printf("recovered\t%s\t\n", path.c_str());
      }
    } catch (const quorvix::plugin_api::Error& error) {
      ++refused;
      std::printf("refused\t%s\t%s\n", path.c_str(), error.what());
    }
  }
  std::printf("files %zu refused %zu unreadable %zu recovered %zu mended %zu\n", files, refused, unreadable, recovered,
              mended);
  return 0;
}
