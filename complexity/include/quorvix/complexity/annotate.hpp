#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/node.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::complexity {

// Metrics of files measured on the syntax tree the plugin made of them, so that each file is read
// and parsed once (a Rust file's test items are passed by on that tree where they are whole
// items of a module, else the file is parsed again without them, reusing its tree where its text
// is kept; a mended one is parsed once more as it is). A file whose tree is of another grammar
// than the metrics would use is left to `annotate`.
class SharedParses {
 public:
  SharedParses();
  ~SharedParses();

  // Safe to call from several threads at once; fits `AnalyzeOptions::parsed_file`.
  void measure(const plugin_api::ParsedFile& parsed);

 private:
  friend std::size_t annotate(std::vector<plugin_api::Node>&, const plugin_api::FilePaths&, const SharedParses&);
  struct Measured;
  std::mutex mutex_;
  // By the file's path; null for a file that opens no space.
  std::map<std::string, std::unique_ptr<const Measured>> measured_;
};

// Measures every file node that names a readable source file of a supported language and writes
// its metrics onto it. The file is opened by its real path in `paths`, or by its id when it has
// none there. Files that cannot be read, have no supported extension or open no space are skipped
// silently. A file `shared` has measured already is not read again. Returns the number of nodes
// annotated.
std::size_t annotate(std::vector<plugin_api::Node>& nodes, const plugin_api::FilePaths& paths,
                     const SharedParses& shared = SharedParses());

// Stores one metric through the numeric rule; a value that comes out zero removes the key.
void set_metric(plugin_api::AttrMap& attributes, const std::string& key, double value);

}  // namespace quorvix::complexity
