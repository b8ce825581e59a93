/*
 * Supplies the sample tables the benchmarks run on, with the file, memory and argument helpers
 * around them. A table is cached on disk under a name that holds its record count; with
 * CDSTOOL_PATH defined, a missing or outdated one is first generated by a child process. Later
 * runs then find the finished file and skip the generation.
 */
#include "BenchTable.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#ifdef CDSTOOL_PATH
extern char** environ;

namespace {

// Runs a program with arguments (no shell) and waits for it.
void RunProgram(const std::vector<std::string>& args) {
  // The pointers refer to the strings in args, so args must stay unchanged until the spawn. The
  // closing null is how posix_spawn finds the end of the list.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, hence strerror(err), and takes argv[0] as a path
  // without searching PATH.
  if (int err = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); err != 0)
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(err));
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed");
}

}  // namespace
#endif

std::string BenchDataDir() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("BENCH_DATA_DIR"); dir && *dir) return dir;
  return BENCH_DATA_DIR;
}

std::string EnsureSampleTable(const std::string& dataDir, std::uint32_t records) {
  std::filesystem::create_directories(dataDir);
  const std::string path = dataDir + "/customers-" + std::to_string(records) + ".cds";
#ifdef CDSTOOL_PATH
  // A table older than the generator may not be what it writes now.
  namespace fs = std::filesystem;
  if (fs::exists(path) && fs::last_write_time(path) >= fs::last_write_time(CDSTOOL_PATH))
    return path;
  // Generated under a temporary name so that an interrupted run leaves no half table behind.
  const std::string partial = path + ".partial";
  RunProgram({CDSTOOL_PATH, "generate", "--records", std::to_string(records), partial});
  // Reached only when the generator succeeded, since RunProgram throws otherwise. A rename within
  // one directory replaces an outdated table in one step.
  std::filesystem::rename(partial, path);
  return path;
#else
  if (std::filesystem::exists(path)) return path;
  throw std::runtime_error("no table at " + path + " and cdstool was not built");
#endif
}

std::uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

void CopyFileSynced(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
  // The outcome is kept so that the descriptor is closed before the throw.
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced) throw std::runtime_error("cannot sync " + to);
}

void RemoveFile(const std::string& path) { std::filesystem::remove(path); }

std::uint64_t ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = static_cast<std::size_t>(info.st_size);
  // new char[] leaves the memory untouched, so the read itself faults the pages in.
  std::unique_ptr<char[]> buffer(new char[size]);
  std::size_t done = 0;
  // read may deliver less than asked for, so it is repeated from the current offset until the size
  // is reached, or until end of file or an error.
  while (done < size) {
    const ssize_t got = ::read(fd, buffer.get() + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return done;
}

std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t totalPages = 0, residentPages = 0;
  statm >> totalPages >> residentPages;
  return residentPages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::uint32_t ParseRecordCount(const std::string& text) {
  const unsigned long value = std::stoul(text);
  if (value == 0 || value > 0xFFFFFFFFul) throw std::runtime_error("bad record count " + text);
  return static_cast<std::uint32_t>(value);
}

// Compacts argv in place: {prog, --records, 5000, -v} becomes {prog, -v} with argc 2. The command
// line is read after the environment and so overrides it; of several --records the last one
// counts.
std::uint32_t RecordCountArgument(int& argc, char** argv) {
  std::string text;
  if (const char* env = std::getenv("BENCH_RECORDS"); env && *env) text = env;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--records=", 0) == 0) {
      text = arg.substr(10);
    } else if (arg == "--records" && i + 1 < argc) {
      text = argv[++i];
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  // out is at most the old argc, so this slot exists and argv stays null-terminated.
  argv[argc] = nullptr;
  return text.empty() ? 1'000'000 : ParseRecordCount(text);
}
