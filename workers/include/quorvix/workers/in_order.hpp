#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvix::workers {

// The CPUs this process may run on (its affinity mask), at least 1.
std::size_t worker_count();

// Runs `work(i)` for every i below `count` on `workers` threads and `merge(i)` on the calling
// thread in increasing i, each as soon as its work is done. Only a bounded window of items runs
// ahead of the merge, so whatever a finished item holds waits for a few others at most. An
// exception from `work(i)` is rethrown by the call in i's place, after every merge before it;
// nothing after it is merged. One worker runs everything on the calling thread.
//
// `costs`, when given, estimates each item's work (a file's size, say). Items far larger than
// the rest start before everything else, outside the window: left to their turn, a large item
// late in the order would keep one worker busy long after the others ran out of work.
void run_in_order(std::size_t count, const std::function<void(std::size_t)>& work,
                  const std::function<void(std::size_t)>& merge, std::size_t workers,
                  std::span<const std::uint64_t> costs = {});

// `run_in_order` for work that returns a value: `merge(i, result)` receives it.
template <typename Work, typename Merge>
void map_in_order(std::size_t count, Work&& work, Merge&& merge, std::size_t workers = worker_count(),
                  std::span<const std::uint64_t> costs = {}) {
  using Result = std::invoke_result_t<Work&, std::size_t>;
  // A pointer per result: only the results waiting for their merge take room. A slot of each
  // result's own size for every item would make the calling thread fill megabytes of fresh pages
  // before any work starts.
  std::vector<std::unique_ptr<Result>> results(count);
  run_in_order(
      count, [&](std::size_t i) { results[i] = std::make_unique<Result>(work(i)); },
      [&](std::size_t i) {
        const std::unique_ptr<Result> result = std::move(results[i]);
        merge(i, std::move(*result));
      },
      workers, costs);
}

// `map_in_order` over the items below `count` taken `batch` at a time, for items so small that a
// hand-off each would cost more than they do: `work(first, end)` handles items first to end - 1 on a
// worker, and `merge(b, result)` receives batch b's result, in order.
template <typename Work, typename Merge>
void map_batches_in_order(std::size_t count, std::size_t batch, Work&& work, Merge&& merge,
                          std::size_t workers = worker_count()) {
  map_in_order(
      (count + batch - 1) / batch, [&](std::size_t b) { return work(b * batch, std::min(count, (b + 1) * batch)); },
      merge, workers);
}

// The same for work that leaves its results in place.
template <typename Work>
void for_each_batch(std::size_t count, std::size_t batch, Work&& work, std::size_t workers = worker_count()) {
  run_in_order(
      (count + batch - 1) / batch, [&](std::size_t b) { work(b * batch, std::min(count, (b + 1) * batch)); },
      [](std::size_t) {}, workers);
}

}  // namespace quorvix::workers
