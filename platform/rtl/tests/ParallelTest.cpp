// ParallelFor: every task once, the first failure, and runs that meet another run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Parallel.h"

namespace {

// Counts how often each task ran; a task may sleep a little, so that runs overlap on threads.
struct Tally {
  explicit Tally(std::size_t count) : runs(count) {}
  void operator()(std::size_t task) {
    if (task % 7 == 0) std::this_thread::yield();
    runs[task].fetch_add(1);
  }
  bool EachOnce() const {
    for (const std::atomic<int>& count : runs)
      if (count.load() != 1) return false;
    return true;
  }
  std::vector<std::atomic<int>> runs;
};

TEST(ParallelTest, RunsEveryTaskOnceRunAfterRun) {
  // Many short runs in a row: a worker that wakes late for one must not run another's tasks.
  for (std::size_t count : {1u, 2u, 3u, 64u, 1000u}) {
    for (int run = 0; run < 50; ++run) {
      Tally tally(count);
      const std::thread::id caller = std::this_thread::get_id();
      std::size_t between = 0;
      bool betweenElsewhere = false;
      ParallelFor(
          count, [&](std::size_t task) { tally(task); },
          [&] {
            ++between;
            betweenElsewhere |= std::this_thread::get_id() != caller;
          });
      ASSERT_TRUE(tally.EachOnce()) << count << " tasks, run " << run;
      EXPECT_FALSE(betweenElsewhere);
      EXPECT_LE(between, count);
    }
  }
  ParallelFor(0, [](std::size_t) { FAIL(); });
}

TEST(ParallelTest, RethrowsTheLowestNumberedFailureOnceAllHaveEnded) {
  for (int run = 0; run < 20; ++run) {
    std::atomic<int> ended{0};
    std::string message;
    try {
      ParallelFor(200, [&](std::size_t task) {
        if (task == 150 || task == 40 || task == 90)
          throw std::runtime_error("task " + std::to_string(task));
        std::this_thread::yield();
        ended.fetch_add(1);
      });
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
    EXPECT_EQ(message, "task 40");
    // Every task below the failure ran, and none is still running.
    const int seen = ended.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ended.load(), seen);
    EXPECT_GE(seen, 40);
  }
}

TEST(ParallelTest, RunsMetFromATaskOrAnotherThreadComplete) {
  Tally outer(16);
  std::vector<std::unique_ptr<Tally>> inner;
  for (int i = 0; i < 16; ++i) inner.push_back(std::make_unique<Tally>(100));
  ParallelFor(16, [&](std::size_t task) {
    ParallelFor(100, [&](std::size_t t) { (*inner[task])(t); });
    outer(task);
  });
  EXPECT_TRUE(outer.EachOnce());
  for (const auto& tally : inner) EXPECT_TRUE(tally->EachOnce());

  // Four threads running at once: each run ends with each of its tasks run once.
  std::atomic<int> whole{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i)
    callers.emplace_back([&] {
      for (int run = 0; run < 5; ++run) {
        Tally tally(5000);
        ParallelFor(5000, [&](std::size_t t) { tally(t); });
        whole += tally.EachOnce();
      }
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(whole.load(), 20);
}

}  // namespace
