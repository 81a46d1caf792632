#include "quorvix/graph/snapshot.hpp"

#include <chrono>
#include <utility>

namespace quorvix::graph {

UtcTime UtcTime::now() {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
  const auto whole = floor<std::chrono::seconds>(since_epoch);
  return {whole.count(), static_cast<std::uint32_t>((since_epoch - whole).count())};
}

Snapshot Snapshot::make(std::string command, std::string workspace, std::string target, std::string plugin,
                        std::optional<std::string> config_file, TextMap versions, TextMap roots,
                        std::optional<GitInfo> git, std::vector<StageTime> timings,
                        std::map<std::string, LevelGraph> graphs, std::vector<Preset> presets) {
  return Snapshot{kSchemaVersion,          UtcTime::now(),     std::move(command),
                  std::move(workspace),    std::move(target),  std::move(plugin),
                  std::move(config_file),  std::move(versions), std::move(roots),
                  std::move(git),          std::move(timings), std::move(graphs),
                  std::move(presets)};
}

}  // namespace quorvix::graph
