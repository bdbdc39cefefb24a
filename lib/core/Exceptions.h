#pragma once

#include <stdexcept>
#include <string>

namespace quillon {

// Every error the library raises derives from TQuillonError; what() is the exact message.
// Not finding a symbol is never an error: readers return null results instead.
class TQuillonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A caller passed a value outside an operation's contract.
class TInvalidArgumentError : public TQuillonError {
 public:
  using TQuillonError::TQuillonError;
};

// An optional operation that this object does not offer.
class TNotImplementedError : public TQuillonError {
 public:
  using TQuillonError::TQuillonError;
};

// Malformed symbol data or an arithmetic fault that escapes a reader.
class TGeneralError : public TQuillonError {
 public:
  using TQuillonError::TQuillonError;
};

// A value of the wrong kind, such as a hint value that is not what its key carries.
class TInvalidCastError : public TQuillonError {
 public:
  using TQuillonError::TQuillonError;
};

}  // namespace quillon
