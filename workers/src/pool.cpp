/*
 * Lends kept threads to one run at a time: try_start publishes the loop and one claim per wanted
 * thread, each serving thread takes a claim and runs the loop with the mutex released, and wait
 * frees the pool once no claim is left or running.
 */
#include "pool.hpp"

namespace quorvix::workers {

Pool& Pool::shared() {
  static Pool* const pool = new Pool;
  return *pool;
}

bool Pool::try_start(std::size_t count, const std::function<void()>& loop) {
  std::lock_guard lock(mutex_);
  if (loop_ != nullptr) return false;
  while (threads_.size() < count) threads_.emplace_back([this] { serve(); });
  loop_ = &loop;
  unclaimed_ = count;
  changed_.notify_all();
  return true;
}

void Pool::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return unclaimed_ == 0 && running_ == 0; });
  loop_ = nullptr;
}

void Pool::serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return unclaimed_ > 0; });
    --unclaimed_;
    ++running_;
    const std::function<void()>& loop = *loop_;
    lock.unlock();
    loop();
    lock.lock();
    --running_;
    // Only the thread that finishes last wakes wait; notify_all because waiters in wait and serve
    // share one condition variable.
    if (unclaimed_ == 0 && running_ == 0) changed_.notify_all();
  }
}

}  // namespace quorvix::workers
