#include "Parallel.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One ParallelFor: its tasks are claimed by number, by the calling thread and by every worker
// that joins in. Workers hold the job as long as they look at it, so that one that wakes after
// the call returned finds every task claimed and leaves without touching the caller's task.
class Job {
 public:
  Job(std::size_t count, const std::function<void(std::size_t)>& task,
      const std::function<void()>& betweenTasks)
      : count_(count), firstFailed_(count), task_(task), betweenTasks_(betweenTasks) {}

  void Work(bool calling) {
    for (std::size_t i; (i = next_.fetch_add(1)) < count_;) {
      if (i <= firstFailed_.load()) Run(i, calling);
      if (done_.fetch_add(1) + 1 == count_) {
        const std::lock_guard<std::mutex> lock(lock_);
        finished_.notify_all();
      }
    }
  }

  // Once the calling thread has worked: until every task claimed has ended, then the failure.
  void Finish() {
    std::unique_lock<std::mutex> lock(lock_);
    finished_.wait(lock, [&] { return done_.load() == count_; });
    // Taken out of the job, which a worker may be the last to let go of.
    if (std::exception_ptr failure = std::move(failure_)) std::rethrow_exception(failure);
  }

 private:
  void Run(std::size_t i, bool calling) {
    try {
      task_(i);
      if (calling && betweenTasks_) betweenTasks_();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(lock_);
      if (i < firstFailed_.load()) {
        firstFailed_ = i;
        failure_ = std::current_exception();
      }
    }
  }

  const std::size_t count_;
  std::atomic<std::size_t> next_{0}, done_{0}, firstFailed_;
  const std::function<void(std::size_t)>& task_;
  const std::function<void()>& betweenTasks_;
  std::mutex lock_;
  std::condition_variable finished_;
  std::exception_ptr failure_;
};

// Threads started once and parked between runs: starting and joining a thread for each run
// costs more than a filter over a million records takes on all of them.
class WorkerPool {
 public:
  WorkerPool() {
    // A child forked from a process with the pool has none of its threads, and a lock one of
    // them held may stay locked there: the child runs on its calling thread alone.
    pthread_atfork(nullptr, nullptr, [] { forked = true; });
    try {
      for (unsigned i = 1; i < WorkerCount(); ++i) threads_.emplace_back([this] { Serve(); });
    } catch (...) {  // fewer threads than hoped: those started and the caller do the work
    }
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // One run at a time: a run started while another is under way (from another thread, or from
  // within a task) has the pool's threads busy and returns false.
  bool TryRun(const std::shared_ptr<Job>& job) {
    if (forked) return false;
    const std::unique_lock<std::mutex> running(running_, std::try_to_lock);
    if (!running.owns_lock()) return false;
    Post(job);
    wake_.notify_all();
    job->Work(true);
    Post(nullptr);  // a worker waking from now on finds nothing to do
    job->Finish();
    return true;
  }

 private:
  void Post(std::shared_ptr<Job> job) {
    const std::lock_guard<std::mutex> lock(lock_);
    current_ = std::move(job);
    ++generation_;
  }

  void Serve() {
    std::uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(lock_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        job = current_;
      }
      if (job) job->Work(false);
    }
  }

  static inline std::atomic<bool> forked{false};
  std::mutex running_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::shared_ptr<Job> current_;
  std::uint64_t generation_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace

unsigned WorkerCount() {
  // More threads than this fault pages no faster on the machines measured, and the machine is
  // the user's: the rest stay free.
  constexpr unsigned kMostThreads = 8;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& task,
                 const std::function<void()>& betweenTasks) {
  if (count == 0) return;
  const auto job = std::make_shared<Job>(count, task, betweenTasks);
  if (count > 1 && WorkerCount() > 1) {
    // Never destroyed, so that a run from a static object's destructor (a table written back
    // on close) still finds it; its parked threads end with the process.
    static WorkerPool& pool = *new WorkerPool;
    if (pool.TryRun(job)) return;
  }
  job->Work(true);
  job->Finish();
}
