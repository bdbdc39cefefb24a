#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "core/BitArray.h"
#include "core/Reader.h"

namespace quillon {

// Base of every linear reader: searches an image row by row from the middle outwards,
// offers each row to DecodeRow forward and then reversed, and under TRY_HARDER repeats the
// search on the image turned a quarter turn. A UPC-E, Codabar or unchecked Code 39 reading
// is returned only once another row (a later one, or one just beside it) gives the same
// text. Also the shared bar-width measuring tools. An instance serves one scan at a time.
class TOneDReader : public IReader {
 public:
  // Fixed-point scale of every variance: 8 fraction bits, VARIANCE_SCALE is 1.0.
  static constexpr int VARIANCE_SHIFT = 8;
  static constexpr int VARIANCE_SCALE = 1 << VARIANCE_SHIFT;
  // What patternVariance returns for a rejected match; above every limit.
  static constexpr int VARIANCE_REJECTED = INT32_MAX;

  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  // A new result owned by the caller, or null when no row yields a symbol; hints may be null.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}

  // Decodes the symbol in one row; rowNumber becomes the y of the result points. The row is
  // lent for the call and left as it was. Null when the row holds no symbol of this kind.
  virtual std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                                 const THintDictionary* hints) = 0;

  // Fills counters with the widths of consecutive runs starting at start. True when every
  // counter was filled and the next run begun, or the last run reached the row's end.
  static bool recordPattern(const TBitArray& row, int start, std::span<int> counters);
  // Summed deviation of counters from pattern (in modules; pattern has at least as many
  // entries as counters) per pixel, in the fixed-point scale; VARIANCE_REJECTED when a single
  // element deviates by more than elementLimit (a fraction of a module in the same scale) or
  // there is less than a pixel per module.
  static int patternVariance(std::span<const int> counters, std::span<const int> pattern,
                             int elementLimit);

  // The end of the run of colour black (true) or white at x: the first pixel at or after x of
  // the other colour, or Size().
  static int runEnd(const TBitArray& row, int x, bool black) {
    return black ? row.getNextUnset(x) : row.getNextSet(x);
  }

  // Slides a window of counters.size() consecutive runs along a row of `width` pixels, a bar
  // and a space at a time, the first run starting at from with colour black. nextRun(x, black)
  // gives the end of the run at x. At every full window tryWindow(start, end) decides; true
  // ends the search with that window, whose widths stay in counters. The first run adds to
  // counters[0] as given; nullopt at the row's end. REQUIRES: at least 2 counters; the pixel
  // at from (when inside the row) has colour black.
  template <typename NextRun, typename TryWindow>
  static std::optional<std::pair<int, int>> slideRunWindow(int width, int from, bool black,
                                                           std::span<int> counters,
                                                           NextRun nextRun, TryWindow tryWindow) {
    const size_t last = counters.size() - 1;
    size_t position = 0;
    int windowStart = from;
    for (int x = from;;) {
      const int end = nextRun(x, black);
      counters[position] += end - x;
      if (end >= width) return std::nullopt;
      if (position == last) {
        if (tryWindow(windowStart, end)) return std::make_pair(windowStart, end);
        windowStart += counters[0] + counters[1];
        std::copy(counters.begin() + 2, counters.end(), counters.begin());
        counters[last - 1] = 0;
        counters[last] = 0;
        --position;
      } else {
        ++position;
      }
      counters[position] = 0;
      black = !black;
      x = end;
    }
  }

 private:
  std::unique_ptr<TReadResult> scanRows(TBinaryBitmap& image, const THintDictionary* hints);
};

}  // namespace quillon
