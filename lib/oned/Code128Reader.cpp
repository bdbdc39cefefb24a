/*
 * Decodes one Code 128 symbol from a row of bits. DecodeRow finds a start pattern with
 * seekStartPattern, then reads six runs at a time with readSymbolValue until the stop, each value
 * changing the code set or adding to a Latin-1 buffer. The check value can't be told from data
 * until the stop follows it, so it is first decoded as data and then taken out of both sum and
 * text. Nothing partial is returned: an unreadable value, a misplaced start code, a missing quiet
 * zone or a wrong check value gives nullptr.
 */
#include "oned/Code128Reader.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace quillon {
namespace {

// Both limits are in 1/256 of a module: 0.25 * 256 = 64 and 0.7 * 256 = 179.
constexpr int MAX_AVG_VARIANCE = 64;          // 0.25 of a module
constexpr int MAX_INDIVIDUAL_VARIANCE = 179;  // 0.7 of a module

constexpr int CODE_SHIFT = 98;
constexpr int CODE_CODE_C = 99;
constexpr int CODE_CODE_B = 100;
constexpr int CODE_CODE_A = 101;
constexpr int CODE_FNC_1 = 102;
// FNC4 shares its numbers with the code set switches: 101 is FNC4 in set A but selects A
// elsewhere, and 100 does the same for set B. A value therefore has meaning only together with the
// current code set.
constexpr int CODE_FNC_4_A = 101;
constexpr int CODE_FNC_4_B = 100;
constexpr int CODE_START_A = 103;
constexpr int CODE_START_B = 104;
constexpr int CODE_START_C = 105;
constexpr int CODE_STOP = 106;

// Indexed by symbol value, widths in modules starting with a bar. Values 0 to 105 have six
// elements adding up to 11 modules and a seventh left at 0; the stop, 106, has a real seventh
// element, its final bar, and 13 modules.
constexpr std::array<std::array<int, 7>, 107> kCodePatterns = {{
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3},
    {1, 2, 1, 3, 2, 2}, {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2},
    {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3}, {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2},
    {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1}, {1, 1, 3, 2, 2, 2},
    {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2},
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1},
    {3, 1, 1, 2, 2, 2}, {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2},
    {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1}, {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1},
    {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3}, {1, 3, 1, 3, 2, 1},
    {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3},
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1},
    {1, 3, 2, 1, 3, 1}, {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1},
    {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1}, {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3},
    {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3}, {3, 1, 1, 3, 2, 1},
    {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1},
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4},
    {1, 1, 1, 4, 2, 2}, {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2},
    {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4}, {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4},
    {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1}, {2, 4, 1, 2, 1, 1},
    {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1},
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2},
    {1, 2, 4, 1, 1, 2}, {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2},
    {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1}, {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1},
    {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1}, {1, 1, 4, 1, 1, 3},
    {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1},
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2},
    {2, 1, 1, 2, 1, 4}, {2, 1, 1, 2, 3, 2}, {2, 3, 3, 1, 1, 1, 2},
}};

std::span<const int> Pattern(int value) { return std::span<const int>(kCodePatterns[value]); }

// Appends code point c (0 to 255) as UTF-8.
void AppendLatin1(std::string& text, int c) {
  // Two bytes are enough up to 255: 0xE9 becomes 0xC3 0xA9.
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

const std::array<std::array<int, 7>, 107>& TCode128Reader::CODE_PATTERNS() { return kCodePatterns; }

std::optional<TCode128Reader::TStartPattern> TCode128Reader::seekStartPattern(
    const TBitArray& row) {
  const int width = row.Size();
  const int rowOffset = row.getNextSet(0);
  if (rowOffset >= width) return std::nullopt;
  std::array<int, 6> counters{};
  int bestMatch = -1;
  const auto window = slideRunWindow(
      width, rowOffset, true, counters, [&row](int x, bool black) { return runEnd(row, x, black); },
      [&](int windowStart, int windowEnd) {
        // Starting at the limit with a strict comparison makes one variable serve as both
        // threshold and best so far. bestMatch is reset for each window, so a candidate from an
        // earlier position can't be reported with this one's bounds.
        int bestVariance = MAX_AVG_VARIANCE;
        bestMatch = -1;
        for (int value = CODE_START_A; value <= CODE_START_C; ++value) {
          const int variance = patternVariance(counters, Pattern(value), MAX_INDIVIDUAL_VARIANCE);
          if (variance < bestVariance) {
            bestVariance = variance;
            bestMatch = value;
          }
        }
        // Half the pattern's width of white before it, clipped at the row's start.
        return bestMatch >= 0 &&
               row.isRange(std::max(0, windowStart - (windowEnd - windowStart) / 2), windowStart,
                           false);
      });
  if (!window) return std::nullopt;
  return TStartPattern{window->first, window->second, bestMatch};
}

// Leaves the six run widths in counters, which DecodeRow adds up to find where the next symbol
// starts. Start and stop values can be returned too, so the caller has to deal with them.
std::optional<int> TCode128Reader::readSymbolValue(const TBitArray& row,
                                                   std::array<int, 6>& counters, int start) {
  // Six counters cover the stop pattern only up to its last space; its final bar is left for
  // DecodeRow to step over.
  if (!recordPattern(row, start, counters)) return std::nullopt;
  int bestVariance = MAX_AVG_VARIANCE;
  int bestMatch = -1;
  for (int value = 0; value < static_cast<int>(kCodePatterns.size()); ++value) {
    const int variance = patternVariance(counters, Pattern(value), MAX_INDIVIDUAL_VARIANCE);
    if (variance < bestVariance) {
      bestVariance = variance;
      bestMatch = value;
    }
  }
  if (bestMatch < 0) return std::nullopt;
  return bestMatch;
}

std::unique_ptr<TReadResult> TCode128Reader::DecodeRow(int rowNumber, const TBitArray& row,
                                                       const THintDictionary* hints) {
  const bool gs1Mode = HasHint(hints, TDecodeHintType::ASSUME_GS1);
  const std::optional<TStartPattern> startPattern = seekStartPattern(row);
  if (!startPattern) return nullptr;

  TByteArray rawCodes;
  rawCodes.reserve(20);
  rawCodes.push_back(static_cast<uint8_t>(startPattern->value));
  int codeSet = startPattern->value == CODE_START_A   ? CODE_CODE_A
                : startPattern->value == CODE_START_B ? CODE_CODE_B
                                                      : CODE_CODE_C;

  // Characters as code points 0 to 255, turned into UTF-8 once the check value is removed.
  std::string latin1;
  std::array<int, 6> counters{};
  int symbolStart = startPattern->start;
  int readPos = startPattern->end;
  int code = 0;
  int previousCode = 0;
  // 64 bits: the weighted sum of a row thousands of symbols long stays exact.
  int64_t checkSum = startPattern->value;
  int64_t weight = 0;
  // Text length before the value just read and before the one ahead of it, so the check
  // value's characters (digits, a letter or a separator) can be taken off exactly.
  size_t textBefore = 0;
  size_t textBeforePrevious = 0;
  bool extendedLatched = false;
  bool extendedNext = false;
  bool shiftPending = false;
  bool done = false;

  while (!done) {
    // A shift holds for one value: the flag set by the previous value is taken over here, and the
    // code set is switched back at the end of this pass.
    const bool shiftEnds = shiftPending;
    shiftPending = false;
    previousCode = code;
    textBeforePrevious = textBefore;
    textBefore = latin1.size();

    const std::optional<int> value = readSymbolValue(row, counters, readPos);
    if (!value) return nullptr;
    code = *value;
    rawCodes.push_back(static_cast<uint8_t>(code));
    // The start value is already in checkSum, and the first value after it has weight 1. The stop
    // takes no part, so weight ends as the position of the check value.
    if (code != CODE_STOP) {
      ++weight;
      checkSum += weight * code;
    }
    symbolStart = readPos;
    readPos += std::accumulate(counters.begin(), counters.end(), 0);

    if (code == CODE_START_A || code == CODE_START_B || code == CODE_START_C) return nullptr;

    // A pending FNC4 inverts the latched state for one character: with the latch on, it makes the
    // next character a plain one.
    const bool extended = extendedLatched != extendedNext;
    if (code == CODE_STOP) {
      done = true;
    } else if (code == CODE_FNC_1) {
      // A later FNC1 ends a variable-length GS1 field: without its separator the fields
      // after it could not be told apart, so it is kept whether or not GS1 is assumed.
      if (!latin1.empty())
        latin1 += static_cast<char>(29);
      else if (gs1Mode)
        latin1 += "]C1";
    } else if (codeSet == CODE_CODE_C) {
      // Set C has to be handled before the shift and switch codes, because 98 and 99 are digit
      // pairs here. Value 7 gives "07".
      if (code < 100) {
        latin1 += static_cast<char>('0' + code / 10);
        latin1 += static_cast<char>('0' + code % 10);
      } else {
        // Only 100 and 101 can get here, the other values above 99 having been handled already.
        codeSet = code == CODE_CODE_A ? CODE_CODE_A : CODE_CODE_B;
      }
    } else if (code < 96) {
      int c;
      // Set A puts the control characters at 64 to 95, so 65 becomes code point 1; other values
      // are offset by 32, so 33 becomes 'A'. Extended adds 128 to either, at most 95 + 160 = 255.
      if (codeSet == CODE_CODE_A && code >= 64)
        c = extended ? code + 64 : code - 64;
      else
        c = extended ? code + 160 : code + 32;
      latin1 += static_cast<char>(c);
      extendedNext = false;
    } else {
      const int fnc4 = codeSet == CODE_CODE_A ? CODE_FNC_4_A : CODE_FNC_4_B;
      // Tested before the code set switches, which use the same numbers. Two FNC4 in a row turn
      // the latch on, or off if it was on; a single one affects the next character only.
      if (code == fnc4) {
        if (extendedNext && !extendedLatched) {
          extendedLatched = true;
          extendedNext = false;
        } else if (extendedNext && extendedLatched) {
          extendedLatched = false;
          extendedNext = false;
        } else {
          extendedNext = true;
        }
      } else if (code == CODE_SHIFT) {
        shiftPending = true;
        codeSet = codeSet == CODE_CODE_A ? CODE_CODE_B : CODE_CODE_A;
      } else if (code == CODE_CODE_C) {
        codeSet = CODE_CODE_C;
      } else if (code == CODE_CODE_A || code == CODE_CODE_B) {
        codeSet = code;
      }
      // FNC3 (96) and FNC2 (97) leave no trace.
    }

    if (shiftEnds) codeSet = codeSet == CODE_CODE_A ? CODE_CODE_B : CODE_CODE_A;
  }

  // The stop pattern's final bar, then white for half the symbol's last width.
  const int symbolWidth = readPos - symbolStart;
  // readPos is at the stop's final bar, which this skips. The white required after it is half of
  // all 13 modules, 13 pixels at 2 pixels a module, clipped at the row's end.
  readPos = row.getNextUnset(readPos);
  if (!row.isRange(readPos, std::min(row.Size(), readPos + (readPos - symbolStart) / 2), false))
    return nullptr;

  // The last value before the stop is the check value; it was summed as data.
  checkSum -= weight * previousCode;
  // Start B (104) and 'A' (33, weight 1) add up to 137, and 137 % 103 = 34 must be the check
  // value. It was added as 2 * 34 and has just been subtracted again.
  if (checkSum % 103 != previousCode) return nullptr;

  // Also rejects a stop directly after start A, which passes the check above with 103 % 103 = 0
  // and previousCode still 0.
  if (latin1.empty()) return nullptr;
  // The last pass read the stop, so textBeforePrevious is the length before the check value.
  latin1.resize(textBeforePrevious);

  std::string text;
  text.reserve(latin1.size());
  // The cast to unsigned char keeps code points from 128 up positive where char is signed;
  // negative ones would pass as single bytes in AppendLatin1.
  for (char c : latin1) AppendLatin1(text, static_cast<unsigned char>(c));

  // FNC1 (102) right after the start code marks GS1-128.
  const bool gs1 = rawCodes.size() > 1 && rawCodes[1] == 102;
  // The points are the middle of the start pattern and the middle of the stop without its final
  // bar, as symbolWidth was taken before readPos moved past it.
  const float left = (startPattern->start + startPattern->end) / 2.0f;
  const float right = symbolStart + symbolWidth / 2.0f;
  auto result = std::make_unique<TReadResult>(
      std::move(text), std::move(rawCodes),
      TResultPoints{std::make_shared<TResultPoint>(left, static_cast<float>(rowNumber)),
                    std::make_shared<TResultPoint>(right, static_cast<float>(rowNumber))},
      TBarcodeFormat::CODE_128);
  result->setSymbologyIdentifier(gs1 ? "]C1" : "]C0");
  result->setGS1(gs1);
  return result;
}

}  // namespace quillon
