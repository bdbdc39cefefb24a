#include "oned/ITFReader.h"

#include <algorithm>
#include <numeric>

#include "core/Helpers.h"

namespace quillon {
namespace {

constexpr int MAX_AVG_VARIANCE = 107;         // 0.42 of a module
constexpr int MAX_INDIVIDUAL_VARIANCE = 199;  // 0.78 of a module

constexpr int N = 1;  // narrow
constexpr int W = 3;  // wide

constexpr std::array<int, 4> START_PATTERN = {N, N, N, N};
// The end guard as met on the reversed row.
constexpr std::array<int, 3> END_PATTERN_REVERSED = {N, N, W};

constexpr std::array<std::array<int, 5>, 10> PATTERNS = {{
    {N, N, W, W, N}, {W, N, N, N, W}, {N, W, N, N, W}, {W, W, N, N, N}, {N, N, W, N, W},
    {W, N, W, N, N}, {N, W, W, N, N}, {N, N, N, W, W}, {W, N, N, W, N}, {N, W, N, W, N},
}};

constexpr int kLargestDefaultLength = 14;
constexpr std::array<int, 5> DEFAULT_ALLOWED_LENGTHS = {6, 8, 10, 12, 14};

// Pixel i of the row as read forward, or of the reversed row when Reversed.
template <bool Reversed>
bool Pixel(const TBitArray& row, int i) {
  return row.GetBit(Reversed ? row.Size() - 1 - i : i);
}

// The end of the run of colour black at x; the first pixel at or after x of the other colour.
template <bool Reversed>
int RunEnd(const TBitArray& row, int x, bool black) {
  if constexpr (!Reversed) {
    return TOneDReader::runEnd(row, x, black);
  } else {
    while (x < row.Size() && Pixel<true>(row, x) == black) ++x;
    return x;
  }
}

// The guard starting at the first bar at or after from, sliding two runs at a time.
template <bool Reversed, size_t Length>
std::optional<std::pair<int, int>> MatchGuard(const TBitArray& row, int from,
                                              const std::array<int, Length>& pattern) {
  std::array<int, Length> counters{};
  return TOneDReader::slideRunWindow(
      row.Size(), from, true, counters,
      [&row](int x, bool black) { return RunEnd<Reversed>(row, x, black); },
      [&](int, int) {
        return TOneDReader::patternVariance(counters, pattern, MAX_INDIVIDUAL_VARIANCE) <
               MAX_AVG_VARIANCE;
      });
}

// The quiet zone asked for, in narrow widths: the symbology's ten, less the two a bearer
// bar's ink spread and blur take from it on ITF-14 cartons printed at exactly ten.
constexpr int kQuietNarrow = 8;

// White for kQuietNarrow narrow widths before start, or up to the row's edge when nearer.
template <bool Reversed>
bool QuietZoneBefore(const TBitArray& row, int narrowLineWidth, int start) {
  int64_t quietCount = std::min<int64_t>(int64_t{narrowLineWidth} * kQuietNarrow, start);
  for (int i = start - 1; quietCount > 0 && i >= 0; --i) {
    if (Pixel<Reversed>(row, i)) break;
    --quietCount;
  }
  return quietCount == 0;
}

int MatchDigit(const std::array<int, 5>& counters) {
  int bestVariance = MAX_AVG_VARIANCE;
  int bestMatch = -1;
  for (int i = 0; i < static_cast<int>(PATTERNS.size()); ++i) {
    const int variance =
        TOneDReader::patternVariance(counters, PATTERNS[i], MAX_INDIVIDUAL_VARIANCE);
    if (variance < bestVariance) {
      bestVariance = variance;
      bestMatch = i;
    }
  }
  return bestMatch;
}

}  // namespace

std::optional<TITFReader::TRange> TITFReader::locateStartGuard(const TBitArray& row,
                                                               int& narrowLineWidth) const {
  const int firstBar = RunEnd<false>(row, 0, false);
  if (firstBar >= row.Size()) return std::nullopt;
  const auto guard = MatchGuard<false>(row, firstBar, START_PATTERN);
  if (!guard) return std::nullopt;
  narrowLineWidth = static_cast<int>(signedShiftRight(2, guard->second - guard->first));
  if (!QuietZoneBefore<false>(row, narrowLineWidth, guard->first)) return std::nullopt;
  return TRange{guard->first, guard->second};
}

std::optional<TITFReader::TRange> TITFReader::locateEndGuard(const TBitArray& row,
                                                             int narrowLineWidth) const {
  const int firstBar = RunEnd<true>(row, 0, false);
  if (firstBar >= row.Size()) return std::nullopt;
  const auto guard = MatchGuard<true>(row, firstBar, END_PATTERN_REVERSED);
  if (!guard || !QuietZoneBefore<true>(row, narrowLineWidth, guard->first)) return std::nullopt;
  return TRange{row.Size() - guard->second, row.Size() - guard->first};
}

bool TITFReader::readDigitPairs(const TBitArray& row, int from, int to, std::string& buffer) {
  std::array<int, 10> counterDigitPair{};
  std::array<int, 5> counterBlack{};
  std::array<int, 5> counterWhite{};
  while (from < to) {
    if (!recordPattern(row, from, counterDigitPair)) return false;
    for (int k = 0; k < 5; ++k) {
      counterBlack[k] = counterDigitPair[2 * k];
      counterWhite[k] = counterDigitPair[2 * k + 1];
    }
    const int first = MatchDigit(counterBlack);
    if (first < 0) return false;
    const int second = MatchDigit(counterWhite);
    if (second < 0) return false;
    buffer += static_cast<char>('0' + first);
    buffer += static_cast<char>('0' + second);
    from += std::accumulate(counterDigitPair.begin(), counterDigitPair.end(), 0);
  }
  return true;
}

bool TITFReader::lengthAllowed(int n, const std::vector<int>* allowed) {
  std::span<const int> lengths;
  int largestAllowed = 0;
  if (allowed != nullptr && !allowed->empty()) {
    lengths = *allowed;
  } else {
    lengths = DEFAULT_ALLOWED_LENGTHS;
    largestAllowed = kLargestDefaultLength;
  }
  if (n > kLargestDefaultLength) return true;
  for (int length : lengths) {
    if (n == length) return true;
    largestAllowed = std::max(largestAllowed, length);
  }
  return n > largestAllowed;
}

std::unique_ptr<TReadResult> TITFReader::DecodeRow(int rowNumber, const TBitArray& row,
                                                   const THintDictionary* hints) {
  int narrowLineWidth = -1;
  const std::optional<TRange> startRange = locateStartGuard(row, narrowLineWidth);
  if (!startRange) return nullptr;
  const std::optional<TRange> endRange = locateEndGuard(row, narrowLineWidth);
  if (!endRange) return nullptr;

  std::string text;
  text.reserve(20);
  if (!readDigitPairs(row, startRange->end, endRange->start, text)) return nullptr;

  const std::vector<int>* allowed =
      HasHint(hints, TDecodeHintType::ALLOWED_LENGTHS)
          ? &hints->GetAs<std::vector<int>>(TDecodeHintType::ALLOWED_LENGTHS)
          : nullptr;
  // A symbol without digits has nothing to report, whatever lengths are allowed.
  if (text.empty() || !lengthAllowed(static_cast<int>(text.size()), allowed)) return nullptr;

  auto result = std::make_unique<TReadResult>(
      std::move(text), TByteArray{},
      TResultPoints{std::make_shared<TResultPoint>(static_cast<float>(startRange->end),
                                                   static_cast<float>(rowNumber)),
                    std::make_shared<TResultPoint>(static_cast<float>(endRange->start),
                                                   static_cast<float>(rowNumber))},
      TBarcodeFormat::ITF);
  result->setSymbologyIdentifier("]I0");
  return result;
}

}  // namespace quillon
