#pragma once
// The one way handlers are run, so that no C++ exception crosses Qt's event loop: every
// connection, override and callback that runs program code goes through RunHandler, which hands
// any error to the application-wide handler.
#include <QObject>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Application.h"

template <class F>
void RunHandler(F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (const std::exception& error) {
    Application().HandleException(error);
  } catch (...) {
    Application().HandleException(std::runtime_error("Unexpected error"));
  }
}

// Connects a Qt signal to `method` of `window` (a member function taking either the signal's
// arguments or none) or to any callable, run through RunHandler. The connection ends when the
// sender or the window goes.
template <class Sender, class Signal, class Window, class Method>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Window* window, Method method) {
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
