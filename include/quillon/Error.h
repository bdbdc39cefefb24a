#pragma once

#include <stdexcept>

#include "quillon/Export.h"

namespace quillon {

// What the public API raises for a caller's mistake: an option value it cannot use, an image
// view whose size or strides do not describe an image, a format name it does not know.
// what() is a message fit for the user. Not finding a symbol is never an error.
class QUILLON_EXPORT Error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace quillon
