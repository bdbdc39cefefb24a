#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ResultMetadataType.h"

namespace quillon {

// The message of an Aztec symbol as its character modes spell it.
struct AztecMessage {
  std::string text;   // UTF-8, each run in the character set its ECI designated; FNC1 as GS
  TByteArray bytes;   // the same content as encoded, ECI designators left out
  bool gs1 = false;   // FNC1 first: GS1 data
  bool aim = false;   // FNC1 after one letter or two digits: an AIM application
  bool eci = false;   // an ECI designator occurs
  // Structured append header: this symbol's position (1-based) of count, and the message's
  // identifier (empty without one); 0 when there is no header.
  int saIndex = 0;
  int saCount = 0;
  std::string saId;
};

// The message of data bits already unstuffed, starting in the upper-case mode. Bits short of
// a whole character at the end are padding. Nothing for an undefined FLG(7), an ECI that names
// no character set, a bad ECI digit, or a structured-append header that does not read.
std::optional<AztecMessage> DecodeAztecBits(const std::vector<bool>& bits);

}  // namespace quillon
