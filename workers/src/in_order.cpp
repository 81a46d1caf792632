#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "quorvix/workers/in_order.hpp"

namespace quorvix::workers {

namespace {

// Items a worker may start ahead of the next merge, per worker.
constexpr std::size_t kAheadPerWorker = 256;

struct Item {
  bool done = false;
  std::exception_ptr error;
};

class InOrderRun {
 public:
  InOrderRun(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t workers)
      : work_(work), items_(count), window_(workers * kAheadPerWorker) {}

  void work_loop() {
    while (true) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ >= items_.size() || next_ < merged_ + window_; });
        if (stopped_ || next_ >= items_.size()) return;
        index = next_++;
      }
      std::exception_ptr error;
      try {
        work_(index);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(mutex_);
      items_[index].done = true;
      items_[index].error = std::move(error);
      changed_.notify_all();
    }
  }

  // Waits for item `index`; rethrows its failure.
  void wait_for(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return items_[index].done; });
    if (items_[index].error) std::rethrow_exception(items_[index].error);
  }

  void merged(std::size_t index) {
    std::lock_guard lock(mutex_);
    merged_ = index + 1;
    changed_.notify_all();
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  const std::function<void(std::size_t)>& work_;
  std::vector<Item> items_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::size_t merged_ = 0;
  bool stopped_ = false;
};

// Stops and joins the workers however the merge loop ends.
class WorkerThreads {
 public:
  WorkerThreads(InOrderRun& run, std::size_t count) : run_(run) {
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([&run] { run.work_loop(); });
  }
  ~WorkerThreads() {
    run_.stop();
    for (auto& thread : threads_) thread.join();
  }

 private:
  InOrderRun& run_;
  std::vector<std::thread> threads_;
};

}  // namespace

void run_in_order(std::size_t count, const std::function<void(std::size_t)>& work,
                  const std::function<void(std::size_t)>& merge, std::size_t workers) {
  workers = std::min(workers, count);
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      work(i);
      merge(i);
    }
    return;
  }
  InOrderRun run(count, work, workers);
  WorkerThreads threads(run, workers);
  for (std::size_t i = 0; i < count; ++i) {
    run.wait_for(i);
    merge(i);
    run.merged(i);
  }
}

}  // namespace quorvix::workers
