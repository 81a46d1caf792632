#include "git/git_query_environment.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

namespace quorvix::cli {

namespace {

// Settings given through GIT_CONFIG_COUNT by whoever started us are kept: ours follow them.
std::size_t inherited_setting_count() {
  const char* text = std::getenv("GIT_CONFIG_COUNT");
  if (!text) return 0;
  std::size_t count = 0;
  const char* end = text + std::char_traits<char>::length(text);
  auto [rest, error] = std::from_chars(text, end, count);
  return error == std::errc() && rest == end ? count : 0;
}

}  // namespace

plugin_api::EnvironmentOverrides git_query_environment(const std::vector<std::string>& filter_drivers) {
  std::vector<std::pair<std::string, std::string>> settings = {
      {"core.fsmonitor", "false"},
      {"core.hooksPath", "/dev/null"},
      // A tree laid out as a bare repository would otherwise be taken for one, with its config.
      {"safe.bareRepository", "explicit"},
  };
  for (const std::string& driver : filter_drivers) {
    settings.emplace_back(fmt::format("filter.{}.clean", driver), "");
    settings.emplace_back(fmt::format("filter.{}.process", driver), "");
    settings.emplace_back(fmt::format("filter.{}.required", driver), "false");
  }

  // Key and value travel apart, so no name a repository chose can be misread as a value.
  plugin_api::EnvironmentOverrides environment{{"GIT_OPTIONAL_LOCKS", "0"}};
  std::size_t index = inherited_setting_count();
  for (auto& [key, value] : settings) {
    environment.emplace_back(fmt::format("GIT_CONFIG_KEY_{}", index), std::move(key));
    environment.emplace_back(fmt::format("GIT_CONFIG_VALUE_{}", index), std::move(value));
    ++index;
  }
  environment.emplace_back("GIT_CONFIG_COUNT", std::to_string(index));
  return environment;
}

std::vector<std::string> filter_driver_names(std::string_view key_list) {
  std::vector<std::string> names;
  while (!key_list.empty()) {
    std::size_t end = key_list.find('\0');
    std::string_view key = key_list.substr(0, end);
    key_list.remove_prefix(end == std::string_view::npos ? key_list.size() : end + 1);
    // "filter.<driver>.<setting>"; the driver name itself may hold dots.
    std::size_t first = key.find('.');
    std::size_t last = key.rfind('.');
    if (first == std::string_view::npos || last <= first) continue;
    std::string name(key.substr(first + 1, last - first - 1));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace quorvix::cli
