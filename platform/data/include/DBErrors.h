#pragma once
// Errors of the client dataset.
#include <string>

#include "Exception.h"

// A database error. The dataset's own checks of state and names raise it through
// DatabaseError(component, message), which puts "<component>: " in front; the key-field check
// and a variant that does not convert to a field's type raise it with no prefix. The storage
// engine, the table file, the expression parser and GotoNearest with no index raise EDBClient (no
// prefix), and a text that does not convert to a field's type the runtime's EConvertError (no
// prefix).
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// An error of the storage engine or of the table file.
class EDBClient : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// The table file is no longer the one the dataset loaded: another program wrote or replaced it,
// it has gone, or it can no longer be looked at. Nothing was written; the caller may choose to
// write over it or to save the table beside it (TClientDataSet::SetWriteBack).
class ETableFileChanged : public EDBClient {
 public:
  using EDBClient::EDBClient;
};

[[noreturn]] inline void DatabaseError(const std::string& component, const std::string& message) {
  throw EDatabaseError(component.empty() ? message : component + ": " + message);
}
