#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvix::workers {

// Threads kept for the whole process and lent to one run at a time. A thread made afresh for every
// run starts with an empty allocator heap and no parsers, and faults its memory in again; a kept
// one reuses what its earlier runs left.
class Pool {
 public:
  // The process's pool. It is never destroyed: its threads wait until the process ends.
  static Pool& shared();

  // Starts `loop` on `count` pool threads, making threads as needed; false, starting nothing,
  // while another run holds the pool. `loop` must stay alive until `wait` returns.
  bool try_start(std::size_t count, const std::function<void()>& loop);

  // Returns once every thread that `try_start` lent has left its loop, and frees the pool.
  void wait();

 private:
  Pool() = default;
  void serve();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
  const std::function<void()>* loop_ = nullptr;  // the run in progress, if any
  std::size_t unclaimed_ = 0;                    // threads still to enter `loop_`
  std::size_t running_ = 0;                      // threads inside `loop_`
};

}  // namespace quorvix::workers
