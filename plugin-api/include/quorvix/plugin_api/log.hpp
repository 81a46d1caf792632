#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorvix::plugin_api::log {

// "[HH:MM:SS.mmm] message" on standard error; a failed write is ignored.
void line(std::string_view message);
// "↳ {label} — {secs}" for a finished external command.
void subcmd(std::string_view label, std::chrono::nanoseconds elapsed);
// Local wall-clock time as HH:MM:SS.mmm, milliseconds cut rather than rounded.
std::string stamp();
// Seconds with exactly three decimals and an "s" suffix.
std::string secs(std::chrono::nanoseconds elapsed);

}  // namespace quorvix::plugin_api::log
