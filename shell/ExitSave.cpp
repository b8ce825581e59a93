#include "ExitSave.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "ClientDataSet.h"

namespace {

constexpr const char* kStateName = "tarnwick-ollivane";

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Makes `folder` and the folders above it that are missing, private to this user as state
// folders are. Returns why not, or "" once it is there.
std::string MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return "the folder '" + part + "' cannot be made (" + std::strerror(errno) + ")";
    if (slash == std::string::npos) return {};
  }
}

}  // namespace

std::string StateFolder() {
  // As the desktop's folder rules have it, a relative XDG_STATE_HOME is ignored.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
    return std::string(state) + "/" + kStateName;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = ::getpwuid(::geteuid());
    home = user ? user->pw_dir : nullptr;
  }
  return home && home[0] == '/' ? std::string(home) + "/.local/state/" + kStateName : "";
}

void CloseTableUnattended(TClientDataSet& dataSet, const std::string& program) {
  if (!dataSet.Active()) return;
  std::vector<std::string> failures;
  const auto close = [&](TWriteBack mode, const std::string& path) {
    try {
      dataSet.SetWriteBack(mode, path);
      dataSet.CloseForExit();
      return true;
    } catch (const std::exception& error) {
      failures.emplace_back(error.what());
      return false;
    }
  };
  // Saved under the next free name in `folder` (FileName's when empty): the path, or "".
  const auto saveIn = [&](const std::string& folder) -> std::string {
    for (int attempt = 0; attempt < 10; ++attempt) {
      const std::string path = dataSet.BesideFileName(folder);
      if (close(TWriteBack::wbBeside, path)) return path;
      if (!Exists(path)) return {};
      failures.pop_back();  // another program took the name meanwhile
    }
    return {};
  };
  if (close(TWriteBack::wbChecked, {})) return;
  std::string saved = saveIn({}), where = "beside it as";
  if (saved.empty()) {
    where = "as";
    const std::string state = StateFolder();
    if (state.empty())
      failures.emplace_back("no state folder is known (neither XDG_STATE_HOME nor HOME is set)");
    else if (const std::string cause = MakeFolders(state); !cause.empty())
      failures.push_back(cause);
    else
      saved = saveIn(state);
  }
  std::string text;
  for (const std::string& failure : failures) text += failure + "; ";
  text += saved.empty() ? "nothing could be saved"
                        : "the table was saved " + where + " '" + saved + "'";
  std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
  if (!saved.empty()) return;
  try {
    dataSet.SetWriteBack(TWriteBack::wbDiscard);
    dataSet.CloseForExit();
  } catch (...) {  // nothing is written; there is nobody left to tell
  }
}

namespace {

std::function<void()>* armed = nullptr;
std::thread::id armedBy;

void CloseAtExit() {
  std::function<void()>* close = std::exchange(armed, nullptr);  // once
  if (!close) return;
  // Another thread's exit finds the window's thread in the middle of its work: the table is
  // left alone rather than closed under it.
  if (std::this_thread::get_id() != armedBy) return;
  try {
    (*close)();
  } catch (...) {  // the process is ending; what could be said has been said
  }
}

}  // namespace

TSaveAtExit::TSaveAtExit(std::function<void()> close) : close_(std::move(close)) {
  // Registered once, after the application and the window were made, so that it runs before
  // their statics are torn down.
  static const bool registered = std::atexit(CloseAtExit) == 0;
  (void)registered;
  armed = &close_;
  armedBy = std::this_thread::get_id();
}

TSaveAtExit::~TSaveAtExit() {
  if (armed == &close_) armed = nullptr;
}
