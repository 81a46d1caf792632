// Every worker thread has a heap of its own, and each heap first touches fresh memory a small page
// at a time. With eight workers those page faults, served one by one and contending with each
// other, cost more CPU than the parse itself on a tree of many files. Large OS pages, committed
// as soon as a thread takes them, fault once per 2 MiB instead. The price is a larger resident
// size, counted in whole large pages.
#include <mimalloc.h>

namespace {

const bool settings_applied = [] {
  mi_option_set(mi_option_large_os_pages, 1);
  mi_option_set(mi_option_eager_commit_delay, 0);
  return true;
}();

}  // namespace
