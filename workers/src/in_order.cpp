#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>

#include "quorvix/workers/in_order.hpp"

namespace quorvix::workers {

namespace {

// Items a worker may start ahead of the next merge, per worker.
constexpr std::size_t kAheadPerWorker = 256;

// An item costing more than this share of all the work, per worker, starts first.
constexpr std::uint64_t kHeavyShareDivisor = 4;

// The order items start in: the heavy ones, largest first, then the rest in index order.
// Returns how many heavy items lead it.
std::size_t start_order(std::span<const std::uint64_t> costs, std::size_t count, std::size_t workers,
                        std::vector<std::size_t>& order) {
  order.resize(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (costs.size() != count) return 0;
  const std::uint64_t total = std::accumulate(costs.begin(), costs.end(), std::uint64_t{0});
  const std::uint64_t heavy = total / (kHeavyShareDivisor * workers);
  const auto rest = std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return costs[i] > heavy; });
  std::stable_sort(order.begin(), rest, [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
  return static_cast<std::size_t>(rest - order.begin());
}

struct Item {
  bool done = false;
  std::exception_ptr error;
};

class InOrderRun {
 public:
  InOrderRun(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t workers,
             std::span<const std::uint64_t> costs)
      : work_(work), items_(count), window_(workers * kAheadPerWorker) {
    heavy_ = start_order(costs, count, workers, order_);
  }

  void work_loop() {
    std::unique_lock lock(mutex_);
    while (true) {
      window_moved_.wait(lock, [&] {
        return stopped_ || next_ >= order_.size() || next_ < heavy_ || order_[next_] < merged_ + window_;
      });
      if (stopped_ || next_ >= order_.size()) return;
      const std::size_t index = order_[next_++];
      lock.unlock();
      std::exception_ptr error;
      try {
        work_(index);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      items_[index].done = true;
      items_[index].error = std::move(error);
      // Waking the merge for any other item would only put it back to sleep.
      if (index == awaited_) item_done_.notify_one();
    }
  }

  // Waits for item `index`; rethrows its failure.
  void wait_for(std::size_t index) {
    std::unique_lock lock(mutex_);
    awaited_ = index;
    item_done_.wait(lock, [&] { return items_[index].done; });
    if (items_[index].error) std::rethrow_exception(items_[index].error);
  }

  void merged(std::size_t index) {
    std::lock_guard lock(mutex_);
    merged_ = index + 1;
    window_moved_.notify_all();
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    window_moved_.notify_all();
  }

 private:
  const std::function<void(std::size_t)>& work_;
  std::vector<Item> items_;
  std::vector<std::size_t> order_;
  std::size_t heavy_ = 0;  // the first items of `order_`, which start outside the window
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable window_moved_;  // the workers wait on it
  std::condition_variable item_done_;     // the merge waits on it
  std::size_t next_ = 0;  // in `order_`
  std::size_t merged_ = 0;
  std::size_t awaited_ = SIZE_MAX;  // the item the merge waits for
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
                  const std::function<void(std::size_t)>& merge, std::size_t workers,
                  std::span<const std::uint64_t> costs) {
  workers = std::min(workers, count);
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      work(i);
      merge(i);
    }
    return;
  }
  InOrderRun run(count, work, workers, costs);
  WorkerThreads threads(run, workers);
  for (std::size_t i = 0; i < count; ++i) {
    run.wait_for(i);
    merge(i);
    run.merged(i);
  }
}

}  // namespace quorvix::workers
