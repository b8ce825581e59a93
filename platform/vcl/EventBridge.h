#pragma once
// The one way handlers are run, so that no C++ exception crosses Qt's event loop: every
// connection, override and callback that runs program code goes through RunHandler, which hands
// any error to the application-wide handler and shows the wait cursor while the handler runs, or
// through RunGuarded, which hands errors on alike where no wait cursor belongs.
#include <QCursor>
#include <QGuiApplication>
#include <QObject>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Application.h"

// The wait cursor over every window from the start of the outermost handler to its end. Handlers
// that other handlers run inside them change nothing.
class TWaitCursor {
 public:
  // How many handlers are running now, one inside another: 0 between events.
  static int Running() { return depth_; }

  TWaitCursor()
      : set_(depth_++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (set_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~TWaitCursor() {
    --depth_;
    if (set_) QGuiApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  static inline int depth_ = 0;
  bool set_;
};

// Errors handed on as RunHandler does, without the wait cursor and without counting as a running
// handler: for what a view reads while it paints (a cell's text, a column title), where the
// cursor would flicker at every cell, and for what the program does between handlers.
template <class F>
void RunGuarded(F&& code) noexcept {
  try {
    std::forward<F>(code)();
  } catch (const std::exception& error) {
    Application().HandleException(error);
  } catch (...) {
    Application().HandleException(std::runtime_error("Unexpected error"));
  }
}

template <class F>
void RunHandler(F&& handler) noexcept {
  const TWaitCursor wait;
  RunGuarded(std::forward<F>(handler));
}

// Connects a Qt signal to `method` of `window` (a member function taking either the signal's
// arguments or none) or to any callable, run through RunHandler. The connection ends when the
// sender or the window goes.
template <class Sender, class Signal, class Window, class Method>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Window* window,
                                       Method method) {
  return QObject::connect(sender, signal, window, [window, method](auto&&... args) {
    RunHandler([&] {
      if constexpr (std::is_member_function_pointer_v<Method>) {
        if constexpr (std::is_invocable_v<Method, Window*, decltype(args)...>)
          std::invoke(method, window, std::forward<decltype(args)>(args)...);
        else
          std::invoke(method, window);
      } else {
        if constexpr (std::is_invocable_v<Method&, decltype(args)...>)
          std::invoke(method, std::forward<decltype(args)>(args)...);
        else
          std::invoke(method);
      }
    });
  });
}
