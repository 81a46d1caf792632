#include "quorvix/plugin_api/remove_after_commands.hpp"

#include <unistd.h>

#include <array>
#include <atomic>

#include "left_entries.hpp"

namespace quorvix::plugin_api {

namespace {

// A signal handler may only touch lock-free atomics; a watch is complete before it is published and
// unpublished before it is destroyed. More entries than this are never watched at once; one beyond
// them simply goes unwatched.
using Slot = std::atomic<const RemoveAfterCommands*>;
static_assert(Slot::is_always_lock_free);
std::array<Slot, 16> watched;

}  // namespace

void remove_left_entries() {
  for (auto& slot : watched) {
    if (const auto* watch = slot.load()) ::unlinkat(watch->directory_, watch->name_.c_str(), 0);
  }
}

RemoveAfterCommands::RemoveAfterCommands(int directory, std::string name)
    : directory_(directory), name_(std::move(name)), slot_(-1) {
  for (std::size_t i = 0; i < watched.size(); ++i) {
    const RemoveAfterCommands* free = nullptr;
    if (watched[i].compare_exchange_strong(free, this)) {
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

RemoveAfterCommands::~RemoveAfterCommands() {
  if (slot_ >= 0) watched[static_cast<std::size_t>(slot_)].store(nullptr);
}

}  // namespace quorvix::plugin_api
