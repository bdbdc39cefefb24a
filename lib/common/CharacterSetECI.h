#pragma once

#include <string>

namespace quillon {

// The character set an ECI assignment value (0 .. 899) designates.
struct TCharacterSetECI {
  int value;
  const char* name;  // as ConvertToUtf8 takes it
};

// The shared entry for value, or null when the value is below 0, 900 or more, or not
// assigned to a character set.
const TCharacterSetECI* characterSetForECI(int value);

}  // namespace quillon
