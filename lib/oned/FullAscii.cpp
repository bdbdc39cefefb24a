/*
 * Expands shift pairs in one pass: ExpandFullAscii copies ordinary characters and hands each shift
 * with its following letter to pairCharacter, whose -1 makes the whole text fail.
 */
#include "oned/FullAscii.h"

namespace quillon {
namespace {

// The character of one pair, or -1.
int pairCharacter(const TFullAsciiShifts& shifts, char shift, char next) {
  const bool letter = next >= 'A' && next <= 'Z';
  if (!letter) return -1;
  const int k = next - 'A';
  if (shift == shifts.control) return k + 1;
  if (shift == shifts.lower) return k + 'a';
  if (shift == shifts.punctuation) {
    if (next <= 'O') return k + '!';
    return next == 'Z' ? ':' : -1;
  }
  // The symbols shift: four runs of five, then three singles.
  if (next <= 'E') return k + 27;
  if (next <= 'J') return next - 'F' + ';';
  if (next <= 'O') return next - 'K' + '[';
  if (next <= 'T') return next - 'P' + '{';
  // NUL is a valid result, which is why failure is -1 and not 0.
  if (next == 'U') return 0;
  if (next == 'V') return '@';
  if (next == 'W') return '`';
  // Only "X", "Y" and "Z" get this far.
  return shifts.delAliases ? 127 : -1;
}

}  // namespace

std::optional<std::string> ExpandFullAscii(std::string_view encoded,
                                           const TFullAsciiShifts& shifts) {
  std::string decoded;
  // A pair shrinks to one character, so the result is never longer than encoded.
  decoded.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c != shifts.control && c != shifts.symbols && c != shifts.punctuation &&
        c != shifts.lower) {
      decoded += c;
      continue;
    }
    if (i + 1 >= encoded.size()) return std::nullopt;
    // The increment consumes the letter too, so it is not read again as a character of its own.
    const int out = pairCharacter(shifts, c, encoded[++i]);
    if (out < 0) return std::nullopt;
    decoded += static_cast<char>(out);
  }
  return decoded;
}

}  // namespace quillon
