/*
 * Gives TNarrowWideReader the pattern table and settings for Codabar, and turns a character string
 * with its start and stop into the result text.
 */
#include "oned/CodaBarReader.h"

#include <array>
#include <utility>

namespace quillon {
namespace {

// The character of every 7-element pattern (bit 6 the first bar, a set bit wide).
constexpr std::array<char, 128> CHARACTER_BY_PATTERN = [] {
  constexpr std::pair<char, int> ENCODINGS[] = {
      {'0', 0b0000011}, {'1', 0b0000110}, {'2', 0b0001001}, {'3', 0b1100000}, {'4', 0b0010010},
      {'5', 0b1000010}, {'6', 0b0100001}, {'7', 0b0100100}, {'8', 0b0110000}, {'9', 0b1001000},
      {'-', 0b0001100}, {'$', 0b0011000}, {':', 0b1000101}, {'/', 0b1010001}, {'.', 0b1010100},
      {'+', 0b0010101}, {'A', 0b0011010}, {'B', 0b0101001}, {'C', 0b0001011}, {'D', 0b0001110},
  };
  // Patterns missing from ENCODINGS keep the value 0, which stands for no Codabar character.
  std::array<char, 128> table{};
  for (const auto& [c, pattern] : ENCODINGS) table[pattern] = c;
  return table;
}();

constexpr TNarrowWideReader::TSymbology CODABAR = {
    7, false, CHARACTER_BY_PATTERN, "ABCD", 4, TBarcodeFormat::CODABAR};

}  // namespace

TCodaBarReader::TCodaBarReader() : TNarrowWideReader(CODABAR) {}

bool TCodaBarReader::decodeText(std::string_view characters, const THintDictionary* hints,
                                std::string& text) const {
  // characters must still hold its start and stop here: without the hint one is dropped at each
  // end, so "A1234B" gives substr(1, 4), "1234".
  if (HasHint(hints, TDecodeHintType::RETURN_CODABAR_START_END))
    text.assign(characters);
  else
    text.assign(characters.substr(1, characters.size() - 2));
  return true;
}

}  // namespace quillon
