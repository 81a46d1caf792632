/*
 * Turns metric doubles into stored attribute values and reads numeric and boolean attributes back
 * from nodes. num_attr picks a power-of-ten scale, truncates, then stores the result as Int when
 * it is integral and Float otherwise. The numeric readers accept only the Int and Float variants.
 */
#include "quorvix/graph/attrs.hpp"

#include <cmath>
#include <cstdint>

namespace quorvix::graph {

namespace {

// Exponentiation by repeated squaring; its rounding differs from std::pow and is the one values
// have always been stored with.
double power_of_ten(std::uint32_t exponent) {
  // Walks the exponent's bits from the lowest: base takes the values 10, 100, 10^4 and so on, and
  // each set bit multiplies it into result, so exponent 4 leaves result at 10^4.
  double base = 10.0;
  double result = (exponent & 1u) ? base : 1.0;
  for (exponent >>= 1; exponent != 0; exponent >>= 1) {
    base *= base;
    if (exponent & 1u) result *= base;
  }
  return result;
}

// 2^63. Only magnitudes below it fit the int64 cast without overflow, so larger integral values
// stay Float.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

plugin_api::AttrValue num_attr(double value) {
  if (value == 0.0 || !std::isfinite(value)) return std::int64_t{0};
  const double magnitude = std::fabs(value);
  double scale = 1000.0;
  if (magnitude < 1.0) {
    // This is the decimal exponent of the leading digit. For 0.01234 it is floor(-1.91) = -2, so
    // the scale is 10^(2+2) = 10^4 and the value becomes floor(123.4)/10^4 = 0.0123, three
    // significant digits.
    const auto exponent = static_cast<std::int32_t>(std::floor(std::log10(magnitude)));
    scale = power_of_ten(static_cast<std::uint32_t>(2 - exponent));
  }
  // Truncation works on the magnitude, so negative values also move toward zero: 1234.5678 gives
  // 1234.567 and -1234.5678 gives -1234.567.
  double truncated = std::floor(magnitude * scale) / scale;
  // Below about 1e-306 the scale overflows; such a value is as good as zero.
  if (!std::isfinite(truncated)) return std::int64_t{0};
  if (value < 0) truncated = -truncated;
  if (truncated - std::trunc(truncated) == 0.0 && std::fabs(truncated) < kTwoTo63) {
    return static_cast<std::int64_t>(truncated);
  }
  return truncated;
}

std::optional<double> numeric_value(const plugin_api::AttrValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return std::nullopt;
}

std::optional<double> numeric_attr(const plugin_api::Node& node, const std::string& key) {
  const auto found = node.attributes.find(key);
  if (found == node.attributes.end()) return std::nullopt;
  return numeric_value(found->second);
}

void set_count_attr(plugin_api::Node& node, const std::string& key, double count) {
  if (count > 0) {
    node.attributes[key] = static_cast<std::int64_t>(count);
  } else {
    node.attributes.erase(key);
  }
}

bool is_external(const plugin_api::Node& node) {
  if (node.kind == "external") return true;
  const auto found = node.attributes.find("external");
  if (found == node.attributes.end()) return false;
  const bool* flag = std::get_if<bool>(&found->second);
  return flag != nullptr && *flag;
}

std::unordered_set<std::string_view> external_node_ids(const std::vector<plugin_api::Node>& nodes) {
  std::unordered_set<std::string_view> ids;
  for (const auto& node : nodes) {
    if (is_external(node)) ids.insert(node.id);
  }
  return ids;
}

}  // namespace quorvix::graph
