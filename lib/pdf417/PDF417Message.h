#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DecodeHintType.h"
#include "core/ResultMetadataType.h"

namespace quillon::pdf417 {

// The Macro PDF417 control block: where one symbol's data sits in a file spread over several
// symbols. Optional fields are absent (-1 or empty) when the symbol does not carry them.
struct TMacroFields {
  int segmentIndex = 0;           // 0-based
  std::string fileId;             // the codewords as 3-digit groups, e.g. "123456"
  bool lastSegment = false;       // the terminator codeword was present
  int segmentCount = -1;
  std::string fileName;
  int64_t timeStamp = -1;         // seconds since 1970-01-01 UTC
  std::string sender;
  std::string addressee;
  int64_t fileSize = -1;          // bytes
  int checksum = -1;              // CRC-16 of the whole file
};

// The message of a PDF417 or MicroPDF417 symbol.
struct TMessage {
  std::string text;         // UTF-8
  TByteArray bytes;         // the message's bytes before character-set conversion
  std::string symbologyIdentifier;  // "]L1" with ECIs, "]L2" without; MicroPDF417 Code 128
                                    // emulation "]L3" .. "]L5"
  bool readerInitialisation = false;
  std::optional<TMacroFields> macro;
};

// Decodes the data codewords (after error correction, without the error-correction ones)
// from index `first` on: 1 for PDF417, whose first codeword is the length, 0 for
// MicroPDF417. Empty when the codewords are malformed (a value out of range, a codeword
// where it may not stand, a field that does not parse); never a partial text. Time is linear
// in the number of codewords. hints may be null (CHARACTER_SET is honoured).
std::optional<TMessage> DecodeMessage(const std::vector<int>& codewords, size_t first,
                                      const THintDictionary* hints);

}  // namespace quillon::pdf417
