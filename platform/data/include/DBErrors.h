#pragma once
// Errors of the client dataset.
#include <string>

#include "Exception.h"

// A database error. Errors of the dataset's own checks of state and names are raised through
// DatabaseError(component, message), which puts "<component>: " in front; errors of the storage
// engine, the key-field check, value conversion and the expression parser carry no prefix.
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
