#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace quorvix::plugin_api {

// A fixed table of values that a signal handler reads while other threads fill and empty it: a
// handler may only touch lock-free atomics, and a value is complete before it is published. The
// empty value `T{}` marks a free slot. More values than it holds are never listed at once; one
// beyond them simply goes unlisted.
template <typename T, std::size_t Size>
class SignalSlots {
 public:
  static_assert(std::atomic<T>::is_always_lock_free);

  // The slot that now holds `value`, or -1 when every slot is taken.
  int claim(T value) {
    for (std::size_t i = 0; i < Size; ++i) {
      T free{};
      if (slots_[i].compare_exchange_strong(free, value)) return static_cast<int>(i);
    }
    return -1;
  }

  void release(int slot) {
    if (slot >= 0) slots_[static_cast<std::size_t>(slot)].store(T{});
  }

  // Calls `act` with each listed value; async-signal-safe when `act` is.
  template <typename Act>
  void for_each(Act act) const {
    for (const auto& slot : slots_) {
      if (const T value = slot.load(); value != T{}) act(value);
    }
  }

 private:
  std::array<std::atomic<T>, Size> slots_{};
};

}  // namespace quorvix::plugin_api
