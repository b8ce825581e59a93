#pragma once
// What becomes of the table when nobody can be asked: the program is ended from outside
// (SIGTERM, SIGHUP, SIGINT) or loses its display (Qt's X11 platform then ends the process with
// exit(1), sending no event first). The table is closed as File > Exit closes it, posted edits
// written back; when that cannot be done for any reason, the whole table with its posted edits
// is saved beside the table under the next free "-edits-<n>" name, and failing that in the
// user's state folder, never over anything. A record still being edited and not posted is
// dropped, as any close drops it. Where the table went, or why nothing could be saved, is said on
// standard error. Nothing here needs Qt, so that it can run while the process exits.
#include <functional>
#include <string>

class TClientDataSet;

// $XDG_STATE_HOME/tarnwick-ollivane, else ~/.local/state/tarnwick-ollivane.
std::string StateFolder();

// Closes an open `dataSet` as above; `program` begins each line on standard error.
void CloseTableUnattended(TClientDataSet& dataSet, const std::string& program);

// While one lives, a process exit (exit() called anywhere, main returning) runs `close` first,
// once, on the thread that made it; `close` finds nothing to do when the table was closed the
// ordinary way. Destroying it, as the program block does when the window has closed and the
// message loop ended, disarms it. One at a time.
class TSaveAtExit {
 public:
  explicit TSaveAtExit(std::function<void()> close);
  ~TSaveAtExit();
  TSaveAtExit(const TSaveAtExit&) = delete;
  TSaveAtExit& operator=(const TSaveAtExit&) = delete;

 private:
  std::function<void()> close_;
};
