/*
 * Decodes a row by turning six run widths at a time into a 9-module pattern and looking that
 * pattern up in a table. DecodeRow finds the start character, reads characters until it meets "*",
 * verifies and drops the two check characters and then expands the shifts. The counters member is
 * shared by these steps: it holds the widths being matched during the start search, and after the
 * read loop it still holds those of the stop character. A step that fails ends the row with
 * nullptr.
 */
#include "oned/Code93Reader.h"

#include <numeric>

#include "oned/FullAscii.h"

namespace quillon {
namespace {

// Indexed like ALPHABET_STRING, so the order of the two must agree. Each entry has bit 8 set for
// its leading bar.
constexpr std::array<int, 48> CHARACTER_ENCODINGS = {
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A,  // 0-9
    0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134,  // A-J
    0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6,  // K-T
    0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,                              // U-Z
    0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE,                       // - . space $ / + %
    0x126, 0x1DA, 0x1D6, 0x132, 0x15E,                                     // shifts a-d, *
};
constexpr int ASTERISK_ENCODING = CHARACTER_ENCODINGS[47];

// The character of a pattern, or 0 when the pattern is not in the table.
char patternCharacter(int pattern) {
  for (size_t i = 0; i < CHARACTER_ENCODINGS.size(); ++i)
    if (CHARACTER_ENCODINGS[i] == pattern) return TCode93Reader::ALPHABET_STRING[i];
  return 0;
}

// Weights run from the right: 1 for the character just before checkPosition, rising to weightMax
// and then starting again at 1. In "ABV-", B 11 * 1 + A 10 * 2 = 31 gives "V"; then V 31 + B 22 +
// A 30 = 83, and 83 % 47 = 36 gives "-".
bool checkOneChecksum(std::string_view text, size_t checkPosition, int weightMax) {
  int weight = 1;
  int total = 0;
  for (size_t i = checkPosition; i-- > 0;) {
    total += weight * static_cast<int>(TCode93Reader::ALPHABET_STRING.find(text[i]));
    if (++weight > weightMax) weight = 1;
  }
  return text[checkPosition] == TCode93Reader::ALPHABET_STRING[total % 47];
}

}  // namespace

// Widths 2, 6, 2, 2, 2, 4 sum to 18, so they scale to 1, 3, 1, 1, 1, 2 modules and give 100010100,
// the 0x114 of "0". Rounded modules that do not add up to 9 give a value outside 0x100 to 0x1FF,
// which matches no table entry.
int TCode93Reader::widthsToPattern(const std::array<int, 6>& counters) {
  int64_t sum = 0;
  for (int c : counters) sum += c;
  if (sum <= 0) return -1;
  int pattern = 0;
  for (size_t i = 0; i < counters.size(); ++i) {
    const int64_t scaled = ((static_cast<int64_t>(counters[i]) << VARIANCE_SHIFT) * 9) / sum;
    int64_t modules = scaled >> VARIANCE_SHIFT;
    if ((scaled & 0xFF) > 0x7F) ++modules;
    if (modules < 1 || modules > 4) return -1;
    if ((i & 1) == 0) {
      for (int64_t m = 0; m < modules; ++m) pattern = (pattern << 1) | 1;
    } else {
      pattern <<= modules;
    }
  }
  return pattern;
}

std::optional<TCode93Reader::TRange> TCode93Reader::seekStartCharacter(const TBitArray& row) {
  const int width = row.Size();
  const int rowOffset = row.getNextSet(0);
  if (rowOffset >= width) return std::nullopt;
  counters.fill(0);
  const auto window = slideRunWindow(
      width, rowOffset, true, counters, [&row](int x, bool black) { return runEnd(row, x, black); },
      [this](int, int) { return widthsToPattern(counters) == ASTERISK_ENCODING; });
  if (!window) return std::nullopt;
  return TRange{window->first, window->second};
}

std::unique_ptr<TReadResult> TCode93Reader::DecodeRow(int rowNumber, const TBitArray& row,
                                                      const THintDictionary*) {
  counters.fill(0);
  decodeRowResult.clear();
  const std::optional<TRange> start = seekStartCharacter(row);
  if (!start) return nullptr;

  int readPos = row.getNextSet(start->end);
  const int end = row.Size();
  int symbolStart;
  char decoded;
  do {
    if (!recordPattern(row, readPos, counters)) return nullptr;
    const int pattern = widthsToPattern(counters);
    if (pattern < 0) return nullptr;
    decoded = patternCharacter(pattern);
    if (decoded == 0) return nullptr;
    decodeRowResult += decoded;
    // Holds the start of the stop character once the loop ends, for the right result point.
    symbolStart = readPos;
    readPos = row.getNextSet(readPos + std::accumulate(counters.begin(), counters.end(), 0));
  } while (decoded != '*');
  decodeRowResult.pop_back();
  const int symbolWidth = std::accumulate(counters.begin(), counters.end(), 0);

  // The stop character is followed by one more bar.
  if (readPos == end || !row.GetBit(readPos)) return nullptr;
  if (decodeRowResult.size() < 2) return nullptr;
  // Verified before expansion, because the check values count the shift characters themselves.
  if (!verifyCheckCharacters(decodeRowResult)) return nullptr;
  decodeRowResult.resize(decodeRowResult.size() - 2);

  std::string text = expandShifts(decodeRowResult);
  // Empty both for a symbol without data and for an invalid shift pair.
  if (text.empty()) return nullptr;

  const float left = static_cast<float>((start->start + start->end) / 2);
  const float right = static_cast<float>(symbolStart + symbolWidth / 2);
  auto result = std::make_unique<TReadResult>(
      std::move(text), TByteArray{},
      TResultPoints{std::make_shared<TResultPoint>(left, static_cast<float>(rowNumber)),
                    std::make_shared<TResultPoint>(right, static_cast<float>(rowNumber))},
      TBarcodeFormat::CODE_93);
  result->setSymbologyIdentifier("]G0");
  return result;
}

bool TCode93Reader::verifyCheckCharacters(std::string_view text) {
  const size_t length = text.size();
  if (length < 2) return false;
  // The second check also covers the first, so its range is one character longer.
  return checkOneChecksum(text, length - 2, 20) && checkOneChecksum(text, length - 1, 15);
}

std::string TCode93Reader::expandShifts(std::string_view encoded) {
  return ExpandFullAscii(encoded, kCode93Shifts).value_or(std::string());
}

}  // namespace quillon
