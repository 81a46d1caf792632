/*
 * Finds the last "/"-separated part that is neither empty nor ".", and uses the fallback when no
 * such part exists, when it is "..", or when it is not UTF-8.
 */
#include "target_name.hpp"

#include <algorithm>
#include <optional>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

std::string_view target_name(std::string_view target, std::string_view fallback) {
  std::optional<std::string_view> last;
  std::size_t from = 0;
  // The condition is `<=` so the loop runs once more after the last slash and sees the final part.
  // For "/home/u/shop/." the parts are "", "home", "u", "shop" and ".", which leaves "shop".
  while (from <= target.size()) {
    std::size_t end = std::min(target.find('/', from), target.size());
    std::string_view part = target.substr(from, end - from);
    if (!part.empty() && part != ".") last = part;
    from = end + 1;
  }
  if (!last || *last == ".." || !plugin_api::text::is_valid_utf8(*last)) return fallback;
  return *last;
}

}  // namespace quorvix::cli
