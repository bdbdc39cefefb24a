#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// GS1 element strings: the application identifiers (AIs) and their data that GS1-128, GS1
// DataBar and the GS1 forms of the 2-D symbologies carry. One parser serves every reader, so
// that a reading is checked against one AI table whatever symbol it came from.

// The group separator (FNC1 as data) that ends a variable-length field.
inline constexpr char kGS1Separator = '\x1D';

// One AI and its data as read. An invalid element is kept as read, with the reason.
struct TGS1Element {
  std::string ai;     // "01", "3103", ...; empty for data that starts with no known AI
  std::string name;   // the AI's data title ("GTIN", "NET WEIGHT (kg)"); empty when unknown
  std::string value;  // the data after the AI
  std::string error;  // empty when the element keeps every rule of its AI
  bool valid() const { return error.empty(); }
};

// An element string taken apart.
struct TGS1Reading {
  std::vector<TGS1Element> elements;
  // The human-readable form: each AI in parentheses before its data,
  // "(01)09521234543213(17)250101(10)ABC"; data without a known AI is appended as it is.
  std::string humanReadable;
  bool valid() const;  // true when there is an element and every one is valid
};

// Parses data, an element string without its symbology identifier, variable-length fields
// ended by kGS1Separator. Never fails: what breaks a rule (unknown AI, wrong length,
// character outside the AI's set, check digit, impossible date) is an element marked invalid,
// its data kept, and parsing goes on after the next separator.
TGS1Reading ParseGS1(std::string_view data);

// The AI that data starts with and its data title, or an empty ai when data starts with none.
struct TGS1AI {
  std::string_view ai;
  std::string_view name;
};
TGS1AI FindGS1AI(std::string_view data);

// True for an AIM symbology identifier ("]C1", "]e0", "]d2", "]Q3", "]J1", "]z1"...) that
// marks its symbol's data as a GS1 element string.
bool IsGS1Identifier(std::string_view identifier);

}  // namespace quillon
