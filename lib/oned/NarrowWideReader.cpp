/*
 * Finds a symbol of narrow and wide elements in the run widths of a row. decodeRuns slides a
 * window one character wide from bar to bar until it meets a start character with enough white
 * before it. readFrom then walks on character by character to the next start or stop character and
 * hands the collected characters to the subclass for their text. When that walk fails, the search
 * resumes at the following bar.
 */
#include "oned/NarrowWideReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>

namespace quillon {
namespace {

int64_t Sum(std::span<const int> runs, size_t from, int count) {
  return std::accumulate(runs.begin() + from, runs.begin() + from + count, int64_t{0});
}

// White of width before or after a character of width characterWidth is a quiet zone from
// two fifths of a character on; white reaching the row's edge always is.
bool Quiet(int64_t width, int64_t characterWidth) { return 5 * width >= 2 * characterWidth; }

// Within a third of the width of the character before.
bool SimilarWidth(int64_t width, int64_t previous) {
  return 4 * width >= 3 * previous && 3 * width <= 4 * previous;
}

}  // namespace

int TNarrowWideReader::narrowWidePattern(std::span<const int> widths, bool spacesMixed) {
  const int n = static_cast<int>(widths.size());
  int pattern = 0;
  for (int colour = 0; colour < 2; ++colour) {
    int64_t narrowest = INT64_MAX;
    int64_t widest = 0;
    for (int i = colour; i < n; i += 2) {
      narrowest = std::min<int64_t>(narrowest, widths[i]);
      widest = std::max<int64_t>(widest, widths[i]);
    }
    // Colour 0 is the bars and colour 1 the spaces, so exactly one of the two has to show both
    // widths.
    const bool mixed = (colour == 1) == spacesMixed;
    if (2 * widest < 3 * narrowest) {
      if (mixed) return -1;
      continue;
    }
    // Wide above the midpoint, with the narrowest wide a quarter wider than the widest narrow.
    int64_t widestNarrow = 0;
    int64_t narrowestWide = INT64_MAX;
    for (int i = colour; i < n; i += 2) {
      if (2 * int64_t{widths[i]} > narrowest + widest) {
        // The first of nine elements sets 256 and the last sets 1.
        pattern |= 1 << (n - 1 - i);
        narrowestWide = std::min<int64_t>(narrowestWide, widths[i]);
      } else {
        widestNarrow = std::max<int64_t>(widestNarrow, widths[i]);
      }
    }
    // Widths 4, 5, 6 and 7 have their midpoint at 5.5, but 6 is less than a quarter wider than 5
    // (24 < 25), so the character is rejected as ambiguous.
    if (4 * narrowestWide < 5 * widestNarrow) return -1;
  }
  return pattern;
}

// Returns 0 both for widths that do not split and for a pattern with no character. byPattern is
// indexed directly, so it needs an entry for every pattern of that many bits.
char TNarrowWideReader::characterAt(std::span<const int> runs, size_t run) const {
  const int pattern =
      narrowWidePattern(runs.subspan(run, symbology_.elements), symbology_.spacesMixed);
  return pattern < 0 ? 0 : symbology_.byPattern[pattern];
}

std::unique_ptr<TReadResult> TNarrowWideReader::DecodeRow(int rowNumber, const TBitArray& row,
                                                          const THintDictionary* hints) {
  runs_.Measure(row);
  return decodeRuns(rowNumber, runs_, hints);
}

std::unique_ptr<TReadResult> TNarrowWideReader::decodeRuns(int rowNumber, const TRowRuns& rowRuns,
                                                           const THintDictionary* hints) {
  const std::span<const int> runs = rowRuns.widths();
  const size_t elements = static_cast<size_t>(symbology_.elements);
  // Fewer runs than the shortest symbol has.
  if (runs.size() + 1 < (symbology_.minLength + 2) * (elements + 1)) return nullptr;
  int x = rowRuns.leading();
  int64_t width = Sum(runs, 0, symbology_.elements);  // of the character starting at run i
  // Steps of two keep i on a bar, and x stays the pixel where run i begins.
  for (size_t i = 0;; x += runs[i] + runs[i + 1], i += 2) {
    // The white before comes first: it rejects most runs without reading a character.
    if (i == 0 || Quiet(runs[i - 1], width)) {
      const char c = characterAt(runs, i);
      if (c != 0 && symbology_.startStop.find(c) != std::string_view::npos)
        if (auto result = readFrom(runs, i, x, rowNumber, hints)) return result;
    }
    // The update below reads up to runs[i + elements + 1], the last run of the next window, so
    // that window must fit first.
    if (i + 2 + elements > runs.size()) return nullptr;
    width += runs[i + elements] + runs[i + elements + 1] - runs[i] - runs[i + 1];
  }
}

std::unique_ptr<TReadResult> TNarrowWideReader::readFrom(std::span<const int> runs, size_t start,
                                                         int x, int rowNumber,
                                                         const THintDictionary* hints) {
  const size_t elements = static_cast<size_t>(symbology_.elements);
  const size_t n = runs.size();
  // assign also discards the characters left by an earlier failed attempt.
  characters_.assign(1, characterAt(runs, start));
  const int64_t startWidth = Sum(runs, start, symbology_.elements);
  int64_t width = startWidth;
  int64_t characterX = x;
  for (size_t at = start + elements;; at += elements) {
    // A gap, then a whole character.
    if (at + 1 + elements > n) return nullptr;
    const int64_t gap = runs[at];
    // After a character 60 wide, a gap of 20 passes and 21 does not.
    if (3 * gap > width) return nullptr;
    const int64_t next = Sum(runs, at + 1, symbology_.elements);
    // The comparison is with the neighbour, not the start character, so widths may drift along the
    // symbol. After 60, anything from 45 to 80 passes.
    if (!SimilarWidth(next, width)) return nullptr;
    const char c = characterAt(runs, at + 1);
    if (c == 0) return nullptr;
    characters_ += c;
    // Must run before width is replaced: the old width plus the gap leads to the new character's
    // first pixel.
    characterX += width + gap;
    width = next;
    // Moves from the gap to the character's first bar, so that the loop's own step lands on the
    // next gap.
    ++at;
    // The first start or stop character met ends the symbol, whichever it is, so none can appear
    // among the data.
    if (symbology_.startStop.find(c) == std::string_view::npos) continue;

    const size_t after = at + elements;
    // White that is the row's last run, or no run at all after the symbol, passes without a width
    // test.
    if (after + 1 < n && !Quiet(runs[after], width)) return nullptr;
    break;
  }
  // The start and stop characters do not count towards the minimum.
  if (static_cast<int>(characters_.size()) - 2 < symbology_.minLength) return nullptr;
  std::string text;
  if (!decodeText(characters_, hints, text) || text.empty()) return nullptr;

  const float y = static_cast<float>(rowNumber);
  // The two points mark the middles of the start and stop characters: a start at x 10 and 60 wide
  // gives 40.
  auto result = std::make_unique<TReadResult>(
      std::move(text), TByteArray{},
      TResultPoints{
          std::make_shared<TResultPoint>(static_cast<float>(x + startWidth / 2.0), y),
          std::make_shared<TResultPoint>(static_cast<float>(characterX + width / 2.0), y)},
      symbology_.format);
  result->setSymbologyIdentifier(symbologyIdentifier(hints));
  return result;
}

}  // namespace quillon
