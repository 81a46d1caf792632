#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace quorvix::plugin_api::log {

// "[HH:MM:SS.mmm] message" on standard error; a failed write is ignored.
void line(std::string_view message);
// "↳ {label} — {secs}" for a finished external command.
void subcmd(std::string_view label, std::chrono::nanoseconds elapsed);
// While one lives, the lines its thread writes are kept in it instead, so that work done ahead of
// its turn can show its lines where the run reaches its result.
class HeldLines {
 public:
  HeldLines();
  ~HeldLines();
  HeldLines(const HeldLines&) = delete;
  HeldLines& operator=(const HeldLines&) = delete;

  std::vector<std::string> take() { return std::move(messages_); }

 private:
  friend void line(std::string_view message);
  std::vector<std::string> messages_;
  HeldLines* outer_;
};

// Writes held messages as lines, stamped now.
void lines(const std::vector<std::string>& messages);
// Local wall-clock time as HH:MM:SS.mmm, milliseconds cut rather than rounded.
std::string stamp();
// Seconds with exactly three decimals and an "s" suffix.
std::string secs(std::chrono::nanoseconds elapsed);

}  // namespace quorvix::plugin_api::log
