#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

unsigned WorkerCount() {
  // More threads than this fault pages no faster on the machines measured, and the machine is
  // the user's: the rest stay free.
  constexpr unsigned kMostThreads = 8;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& task,
                 const std::function<void()>& betweenTasks) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstFailed{count};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto work = [&](bool calling) {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      if (i > firstFailed.load()) continue;
      try {
        task(i);
        if (calling && betweenTasks) betweenTasks();
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (i < firstFailed.load()) {
          firstFailed = i;
          failure = std::current_exception();
        }
      }
    }
  };
  const std::size_t extraThreads = std::min<std::size_t>(WorkerCount(), count) - (count > 0 ? 1 : 0);
  std::vector<std::thread> threads;
  threads.reserve(extraThreads);
  try {
    for (std::size_t i = 0; i < extraThreads; ++i) threads.emplace_back(work, false);
  } catch (...) {  // fewer threads than hoped: those started and this one do the work
  }
  work(true);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}
