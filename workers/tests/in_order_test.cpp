/*
 * Tests map_in_order on ordered merging, failure handling, how far work may start ahead of the
 * merge, cost-first starting, and nested and concurrent runs. Each test records what its map and
 * merge callbacks saw and checks it afterwards. Uneven delays make later items finish first, so
 * in-order merging has to wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "quorvix/workers/in_order.hpp"

namespace quorvix::workers {
namespace {

// Early items take longest, so later ones finish first and must wait for their turn.
void uneven_delay(std::size_t i, std::size_t count) {
  // Delays cycle by index in steps of 200 µs; with count 200, item 0 sleeps 200 % 7 * 200 = 800
  // µs, item 1 sleeps 600 µs and item 4 sleeps 0.
  std::this_thread::sleep_for(std::chrono::microseconds((count - i) % 7 * 200));
}

TEST(MapInOrder, MergesEveryResultInIndexOrderWhateverTheWorkerCount) {
  constexpr std::size_t count = 200;
  // One, two and eight workers must all give the same merge order.
  for (std::size_t workers : {1, 2, 8}) {
    std::vector<std::size_t> merged;
    map_in_order(
        count,
        [&](std::size_t i) {
          uneven_delay(i, count);
          return std::to_string(i * i);
        },
        [&](std::size_t i, std::string square) {
          EXPECT_EQ(square, std::to_string(i * i));
          merged.push_back(i);
        },
        workers);
    ASSERT_EQ(merged.size(), count) << workers << " workers";
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(merged[i], i);
  }
}

TEST(MapInOrder, RethrowsTheFirstFailureInIndexOrderAfterMergingWhatPrecedesIt) {
  constexpr std::size_t count = 100;
  for (std::size_t workers : {1, 4}) {
    std::vector<std::size_t> merged;
    auto run = [&] {
      map_in_order(
          count,
          [&](std::size_t i) {
            uneven_delay(i, count);
            // Item 30 fails with no delay (70 % 7 = 0), while item 60 sleeps 1000 µs; either way
            // only the earlier index may surface.
            if (i == 30 || i == 60) throw std::runtime_error("item " + std::to_string(i));
            return i;
          },
          [&](std::size_t, std::size_t value) { merged.push_back(value); }, workers);
    };
    try {
      run();
      ADD_FAILURE() << "no failure with " << workers << " workers";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "item 30");
    }
    // Items 0 to 29 are merged and nothing from 30 on, so merging stops at the failing index.
    EXPECT_EQ(merged.size(), 30u) << workers << " workers";
  }
}

TEST(MapInOrder, StartsOnlyABoundedWindowAheadOfTheMerge) {
  constexpr std::size_t count = 3000;
  constexpr std::size_t workers = 4;
  std::atomic<std::size_t> merged_count{0};
  std::atomic<std::size_t> furthest_ahead{0};
  map_in_order(
      count,
      [&](std::size_t i) {
        // Item i cannot be merged before it is mapped, so merged_count is at most i and the
        // difference cannot wrap.
        const std::size_t ahead = i - merged_count.load();
        std::size_t seen = furthest_ahead.load();
        // Lock-free maximum: a failed exchange reloads seen, and the loop ends once the stored
        // value is at least ahead.
        while (ahead > seen && !furthest_ahead.compare_exchange_weak(seen, ahead)) {
        }
        return i;
      },
      [&](std::size_t, std::size_t) {
        // A slow merge lets the workers run as far ahead as they are allowed.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        ++merged_count;
      },
      workers);
  EXPECT_EQ(merged_count.load(), count);
  // With 4 workers the bound checked is 4 * 256 = 1024 items started past the merge.
  EXPECT_LE(furthest_ahead.load(), workers * 256);
}

TEST(MapInOrder, StartsItemsFarLargerThanTheRestFirstAndStillMergesInIndexOrder) {
  constexpr std::size_t count = 3000;
  constexpr std::size_t workers = 2;
  // Every item costs 1 except 1500 and 2990, which cost thousands of times more yet sit late in
  // index order.
  std::vector<std::uint64_t> costs(count, 1);
  costs[2990] = 5000;
  costs[1500] = 9000;
  std::mutex mutex;
  std::condition_variable both_large_started;
  std::vector<std::size_t> started;
  std::vector<std::size_t> merged;
  map_in_order(
      count,
      [&](std::size_t i) {
        std::unique_lock lock(mutex);
        started.push_back(i);
        if (costs[i] > 1) {
          // Each large item holds its worker until the other has started too, so no small item can
          // start in between; were they started in index order, the wait would run out instead.
          both_large_started.notify_all();
          // The predicate needs two started items, one per worker; the ten-second limit keeps a
          // failure from hanging the test.
          both_large_started.wait_for(lock, std::chrono::seconds(10), [&] { return started.size() >= workers; });
        }
        return i;
      },
      [&](std::size_t i, std::size_t) { merged.push_back(i); }, workers, costs);
  ASSERT_EQ(started.size(), count);
  std::vector<std::size_t> first_two(started.begin(), started.begin() + 2);
  std::sort(first_two.begin(), first_two.end());
  // Sorted because the two large items may start in either order.
  EXPECT_EQ(first_two, (std::vector<std::size_t>{1500, 2990}));
  ASSERT_EQ(merged.size(), count);
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(merged[i], i);
}

TEST(MapInOrder, ARunStartedInsideAnotherOrBesideItStillMergesEverythingInOrder) {
  constexpr std::size_t count = 60;
  constexpr std::size_t workers = 4;
  // The sum of 0..n-1, by a run of its own, merged in order.
  const auto inner_sum = [&](std::size_t n) {
    std::size_t sum = 0;
    std::size_t next = 0;
    map_in_order(
        n, [](std::size_t i) { return i; },
        [&](std::size_t i, std::size_t value) {
          // Each inner run checks its own merge order, even while nested in an outer map or merge.
          EXPECT_EQ(i, next++);
          sum += value;
        },
        workers);
    return sum;
  };
  const auto outer = [&] {
    std::vector<std::size_t> merged;
    map_in_order(
        count, [&](std::size_t i) { return inner_sum(i); },
        [&](std::size_t i, std::size_t sum) { merged.push_back(sum + inner_sum(i)); }, workers);
    return merged;
  };
  std::vector<std::size_t> beside;
  // A second outer run proceeds at the same time as the one on this thread.
  std::thread other([&] { beside = outer(); });
  const std::vector<std::size_t> merged = outer();
  other.join();
  std::vector<std::size_t> expected;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t sum = 0;
    for (std::size_t j = 0; j < i; ++j) sum += j;
    // For i = 4 this gives 2 * (0 + 1 + 2 + 3) = 12.
    expected.push_back(2 * sum);
  }
  EXPECT_EQ(merged, expected);
  EXPECT_EQ(beside, expected);
}

}  // namespace
}  // namespace quorvix::workers
