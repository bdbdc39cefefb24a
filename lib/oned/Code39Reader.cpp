#include "oned/Code39Reader.h"

#include <array>

#include "oned/FullAscii.h"

namespace quillon {
namespace {

// The character of every 9-element pattern (bit 8 the first bar, a set bit wide). Each
// character is five bars and four spaces: two wide bars in the 2-of-5 pattern of a digit and
// one wide space whose place names the group, or for $ / + % three wide spaces.
constexpr std::array<char, 512> CHARACTER_BY_PATTERN = [] {
  std::array<char, 512> table{};
  // Wide bars of the digits 0 to 9, the first bar highest.
  constexpr std::array<int, 10> TWO_OF_FIVE = {0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
                                               0b10100, 0b01100, 0b00011, 0b10010, 0b01010};
  const auto put = [&table](char c, int bars, int spaces) {
    int pattern = 0;
    for (int k = 0; k < 5; ++k) {
      pattern = (pattern << 1) | ((bars >> (4 - k)) & 1);
      if (k < 4) pattern = (pattern << 1) | ((spaces >> (3 - k)) & 1);
    }
    table[pattern] = c;
  };
  constexpr std::array<std::string_view, 4> GROUPS = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST",
                                                      "UVWXYZ-. *"};
  constexpr std::array<int, 4> GROUP_SPACES = {0b0100, 0b0010, 0b0001, 0b1000};
  for (size_t g = 0; g < GROUPS.size(); ++g)
    for (int i = 0; i < 10; ++i) put(GROUPS[g][i], TWO_OF_FIVE[(i + 1) % 10], GROUP_SPACES[g]);
  put('$', 0, 0b1110);
  put('/', 0, 0b1101);
  put('+', 0, 0b1011);
  put('%', 0, 0b0111);
  return table;
}();

constexpr TNarrowWideReader::TSymbology CODE_39 = {
    9, true, CHARACTER_BY_PATTERN, "*", 3, TBarcodeFormat::CODE_39};

}  // namespace

TCode39Reader::TCode39Reader() : TNarrowWideReader(CODE_39) {}

bool TCode39Reader::verifyCheckCharacter(std::string_view text) {
  if (text.empty()) return false;
  int total = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const size_t value = ALPHABET_STRING.find(text[i]);
    if (value == std::string_view::npos) return false;
    total += static_cast<int>(value);
  }
  return text.back() == ALPHABET_STRING[total % 43];
}

std::optional<std::string> TCode39Reader::decodeExtended(std::string_view encoded) {
  return ExpandFullAscii(encoded, kCode39Shifts);
}

std::string TCode39Reader::symbologyIdentifier(const THintDictionary* hints) const {
  const int modifier = (HasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT) ? 3 : 0) +
                       (HasHint(hints, TDecodeHintType::USE_CODE_39_EXTENDED_MODE) ? 4 : 0);
  return "]A" + std::to_string(modifier);
}

bool TCode39Reader::decodeText(std::string_view characters, const THintDictionary* hints,
                               std::string& text) const {
  std::string_view encoded = characters.substr(1, characters.size() - 2);
  if (HasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT)) {
    if (encoded.size() < 2 || !verifyCheckCharacter(encoded)) return false;
    encoded.remove_suffix(1);
  }
  if (!HasHint(hints, TDecodeHintType::USE_CODE_39_EXTENDED_MODE)) {
    text.assign(encoded);
    return true;
  }
  std::optional<std::string> decoded = decodeExtended(encoded);
  if (!decoded) return false;
  text = std::move(*decoded);
  return true;
}

}  // namespace quillon
