#pragma once
// Running many small tasks on several threads: a table file's reads, writes and checks (page
// faults of fresh memory, checksums), and the blocks of a filter over a large view.
#include <cstddef>
#include <functional>

// Threads a parallel run uses, the calling thread among them.
unsigned WorkerCount();

// Runs task(0) .. task(count - 1), each once, on up to WorkerCount() threads: the calling thread
// and threads kept parked between runs. A run made while another is under way, from another
// thread or from within a task, runs on the calling thread alone. When tasks throw,
// the exception of the lowest-numbered one that threw is rethrown once every task begun has
// ended; tasks numbered above a failed one may be skipped. So numbering tasks in the order a
// sequential run would meet them keeps the reported error the one it would report.
// `betweenTasks`, when given, runs on the calling thread after each task it ran (to report
// progress where the caller's thread must).
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& task,
                 const std::function<void()>& betweenTasks = {});
