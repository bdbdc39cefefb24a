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

// One GS1 application identifier (AI) and its data, as a GS1 symbol holds them.
struct GS1Element {
  std::string ai;     // "01", "3103", ...; empty for data that starts with no known AI
  std::string name;   // the AI's data title: "GTIN", "NET WEIGHT (kg)", ...
  std::string value;  // the data after the AI, as read
  std::string error;  // the rule the data breaks ("check digit", "date", ...); empty if none
};

// A symbol's place in a structured append sequence: several symbols carrying one message.
struct StructuredAppend {
  int index = -1;  // 0-based position in the sequence; -1: the symbol is not part of one
  int count = -1;  // symbols in the sequence; -1 when the symbol does not say
  std::string id;  // what the symbols of one sequence share (QR: the parity byte, decimal)
};

// One symbol read from an image; a plain value. Each field is what the symbol's reader
// measured or decoded; empty (or default) where the symbology has no such thing.
struct Barcode {
  std::string text;            // the content as UTF-8
  std::vector<uint8_t> bytes;  // the content as bytes: QR byte segments, else text's bytes
  std::vector<uint8_t> rawBytes;  // as the reader saw them: QR data codewords, Code 128 codes
  BarcodeFormat format = BarcodeFormat::NONE;
  // QR: the symbol's four corners, clockwise from the top-left as the symbol reads. Linear:
  // the two ends of the scanned line across the bars; DataBar: the corners of its bars' box.
  std::vector<Point> position;
  int orientation = 0;         // degrees clockwise the symbol is turned from upright
  std::string ecLevel;         // QR: "L", "M", "Q" or "H"; empty for linear formats
  std::string version;         // QR: "1" to "40"; Data Matrix: its size ("16x16")
  std::string addOn;           // EAN/UPC: the 2- or 5-digit add-on; empty without one
  std::string symbologyIdentifier;  // AIM identifier such as "]Q1", "]E0", "]C1"
  StructuredAppend structuredAppend;
  bool eci = false;         // the data declares its character sets (ECI)
  bool readerInit = false;  // the symbol programs the reader rather than carrying data
  // GS1 symbols (GS1-128, DataBar, GS1 QR, GS1 Data Matrix, ... : an identifier such as ]C1,
  // ]e0, ]Q3, ]d2): text holds the element string, a GS (0x1D) ending each variable-length
  // field; gs1HumanReadable the same as printed, "(01)09521234543213(17)250101(10)ABC";
  // gs1Elements each AI with its name; gs1Valid whether every AI keeps the rules of its data
  // (length, characters, check digit, date). An invalid reading is reported as read, marked.
  bool gs1 = false;
  std::string gs1HumanReadable;
  std::vector<GS1Element> gs1Elements;
  bool gs1Valid = false;
  // Everything else the reader reported, by name: POSSIBLE_COUNTRY, SUGGESTED_PRICE,
  // ISSUE_NUMBER, STRUCTURED_APPEND_SEQUENCE, STRUCTURED_APPEND_PARITY, ...
  std::map<std::string, std::string> metadata;
};

}  // namespace quillon
