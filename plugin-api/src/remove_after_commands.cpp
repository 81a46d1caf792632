#include "quorvix/plugin_api/remove_after_commands.hpp"

#include <unistd.h>

#include <utility>

#include "left_entries.hpp"
#include "signal_slots.hpp"

namespace quorvix::plugin_api {

namespace {

// The watches alive now; each is released before it is destroyed.
SignalSlots<const RemoveAfterCommands*, 16> watched;

}  // namespace

void remove_left_entries() {
  watched.for_each([](const RemoveAfterCommands* watch) { ::unlinkat(watch->directory_, watch->name_.c_str(), 0); });
}

RemoveAfterCommands::RemoveAfterCommands(int directory, std::string name)
    : directory_(directory), name_(std::move(name)), slot_(watched.claim(this)) {}

RemoveAfterCommands::~RemoveAfterCommands() { watched.release(slot_); }

}  // namespace quorvix::plugin_api
