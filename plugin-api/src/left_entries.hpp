#pragma once

namespace quorvix::plugin_api {

// Removes every entry that a RemoveAfterCommands watches. Async-signal-safe; called by the handler
// of the ending signals once the running commands have ended.
void remove_left_entries();

}  // namespace quorvix::plugin_api
