#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ResultMetadataType.h"

namespace quillon {

// The content of a symbol whose bytes are read in the character set the last ECI designated
// (ISO-8859-1 before any): the bytes kept as encoded, turned into UTF-8 text once at the end.
class EciText {
 public:
  void push(uint8_t byte) { bytes_.push_back(byte); }
  void push(std::string_view chars) { bytes_.insert(bytes_.end(), chars.begin(), chars.end()); }
  // Bytes from here on are in the character set of ECI value; false when the value names
  // none (the content then cannot be read as text).
  bool designate(int value);
  bool hasEci() const { return hasEci_; }
  bool empty() const { return bytes_.empty(); }
  // The bytes as encoded, ECI designators left out.
  const TByteArray& bytes() const { return bytes_; }
  // The bytes run by run in their character sets; an undecodable sequence becomes U+FFFD.
  std::string utf8() const;

 private:
  struct Run {
    size_t start;
    const char* charset;
  };
  TByteArray bytes_;
  std::vector<Run> runs_;
  bool hasEci_ = false;
};

}  // namespace quillon
