#pragma once
// The one exception hierarchy of the system. Every failure travels as an exception whose
// message is the exact text shown to the user; what reaches the GUI boundary is shown there.
#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The silent abort: ends an operation without anything being shown.
class EAbort : public Exception {
 public:
  using Exception::Exception;
};

// A text or value that does not convert to the type asked for.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A variant operation the variant rules cannot make (type cast, comparison, bounds).
class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] inline void Abort() { throw EAbort("Operation aborted"); }
