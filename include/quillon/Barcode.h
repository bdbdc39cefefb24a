#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quillon/BarcodeFormat.h"

namespace quillon {

// A point in the image's pixel coordinates.
struct Point {
  float x = 0;
  float y = 0;
};

// One symbol read from an image; a plain value.
struct Barcode {
  std::string text;            // the content as UTF-8
  std::vector<uint8_t> bytes;  // the content as bytes: QR byte segments, else text's bytes
  std::vector<uint8_t> rawBytes;  // as the reader saw them: QR data codewords, Code 128 codes
  BarcodeFormat format = BarcodeFormat::NONE;
  // QR: the symbol's four corners, clockwise from the top-left as the symbol reads. Linear:
  // the two ends of the scanned line across the bars.
  std::vector<Point> position;
  int orientation = 0;         // degrees clockwise the symbol is turned from upright
  std::string ecLevel;         // QR: "L", "M", "Q" or "H"; empty for linear formats
  std::string addOn;           // EAN/UPC: the 2- or 5-digit add-on; empty without one
  std::string symbologyIdentifier;  // AIM identifier such as "]Q1", "]E0", "]C1"
  // Everything else the reader reported, by name: POSSIBLE_COUNTRY, SUGGESTED_PRICE,
  // ISSUE_NUMBER, STRUCTURED_APPEND_SEQUENCE, STRUCTURED_APPEND_PARITY, ...
  std::map<std::string, std::string> metadata;
};

}  // namespace quillon
