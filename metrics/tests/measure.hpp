#pragma once

#include <optional>
#include <string_view>

#include "quorvix/metrics/langs.hpp"
#include "quorvix/metrics/spaces.hpp"

namespace quorvix::metrics::testing {

// Parses the source in the given language and measures its spaces under the path "t", which
// becomes the unit's name.
inline std::optional<MetricSpace> measure(LANG lang, std::string_view source) {
  const Tree tree = parse_source(lang, source);
  return measure_spaces(rules_for(lang), tree.get_root(), source, "t");
}

}  // namespace quorvix::metrics::testing
