#pragma once

#include <string>

#include "core/ResultMetadataType.h"

namespace quillon::datamatrix {

// What the data codewords of one symbol say, with the flags a reader reports beside the text.
struct DecodedContent {
  std::string text;       // UTF-8; FNC1 inside a GS1 message as GS (29)
  TByteArray bytes;       // the message bytes as encoded, before any character set
  bool gs1 = false;       // FNC1 in the first position
  bool aim = false;       // FNC1 in the second position (after one letter or two digits)
  bool eci = false;       // at least one ECI designator
  bool readerProgramming = false;
  int saSequence = -1;    // structured append: position 1..16 of count 2..16
  int saCount = -1;
  int saFileId = -1;      // the two file id codewords (1..254 each) as high and low byte

  // The AIM identifier: ]d1 plain, ]d2 GS1, ]d3 FNC1 second; ]d4..]d6 the same with ECI.
  std::string SymbologyIdentifier() const {
    const int modifier = (gs1 ? 2 : aim ? 3 : 1) + (eci ? 3 : 0);
    return "]d" + std::to_string(modifier);
  }
};

}  // namespace quillon::datamatrix
