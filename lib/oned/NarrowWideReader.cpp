#include "oned/NarrowWideReader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <numeric>

namespace quillon {
namespace {

int64_t Sum(const std::vector<int>& runs, size_t from, int count) {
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
        pattern |= 1 << (n - 1 - i);
        narrowestWide = std::min<int64_t>(narrowestWide, widths[i]);
      } else {
        widestNarrow = std::max<int64_t>(widestNarrow, widths[i]);
      }
    }
    if (4 * narrowestWide < 5 * widestNarrow) return -1;
  }
  return pattern;
}

char TNarrowWideReader::characterAt(size_t run) const {
  const int pattern = narrowWidePattern(
      std::span<const int>(runs_).subspan(run, symbology_.elements), symbology_.spacesMixed);
  return pattern < 0 ? 0 : symbology_.byPattern[pattern];
}

bool TNarrowWideReader::measureRuns(const TBitArray& row) {
  runCount_ = 0;
  const int size = row.Size();
  leading_ = row.getNextSet(0);
  if (leading_ >= size) return false;
  if (runs_.size() < static_cast<size_t>(size) + 1) runs_.resize(static_cast<size_t>(size) + 1);
  // A run ends wherever a bit differs from the one before it; word by word, since rows of
  // noise hold a run every few pixels.
  const std::vector<uint32_t>& words = row.Bits();
  const size_t first = static_cast<size_t>(leading_ >> 5);
  const size_t last = static_cast<size_t>((size - 1) >> 5);
  uint32_t carry = first > 0 ? words[first - 1] >> 31 : 0;
  int* out = runs_.data();
  int runStart = leading_;
  for (size_t w = first; w <= last; ++w) {
    const uint32_t word = words[w];
    uint32_t edges = word ^ ((word << 1) | carry);
    carry = word >> 31;
    if (w == first) edges &= ~0u << (leading_ & 31) << 1;
    if (w == last && (size & 31) != 0) edges &= ~(~0u << (size & 31));
    for (; edges != 0; edges &= edges - 1) {
      const int at = static_cast<int>(w * 32) + std::countr_zero(edges);
      *out++ = at - runStart;
      runStart = at;
    }
  }
  *out++ = size - runStart;
  runCount_ = static_cast<size_t>(out - runs_.data());
  // Fewer runs than the shortest symbol has.
  return runCount_ >= static_cast<size_t>((symbology_.minLength + 2) * (symbology_.elements + 1) - 1);
}

std::unique_ptr<TReadResult> TNarrowWideReader::DecodeRow(int rowNumber, const TBitArray& row,
                                                          const THintDictionary* hints) {
  if (!measureRuns(row)) return nullptr;
  const size_t elements = static_cast<size_t>(symbology_.elements);
  int x = leading_;
  int64_t width = Sum(runs_, 0, symbology_.elements);  // of the character starting at run i
  for (size_t i = 0;; x += runs_[i] + runs_[i + 1], i += 2) {
    // The white before comes first: it rejects most runs without reading a character.
    if (i == 0 || Quiet(runs_[i - 1], width)) {
      const char c = characterAt(i);
      if (c != 0 && symbology_.startStop.find(c) != std::string_view::npos)
        if (auto result = readFrom(i, x, rowNumber, hints)) return result;
    }
    if (i + 2 + elements > runCount_) return nullptr;
    width += runs_[i + elements] + runs_[i + elements + 1] - runs_[i] - runs_[i + 1];
  }
}

std::unique_ptr<TReadResult> TNarrowWideReader::readFrom(size_t start, int x, int rowNumber,
                                                         const THintDictionary* hints) {
  const size_t elements = static_cast<size_t>(symbology_.elements);
  const size_t n = runCount_;
  characters_.assign(1, characterAt(start));
  const int64_t startWidth = Sum(runs_, start, symbology_.elements);
  int64_t width = startWidth;
  int64_t characterX = x;
  for (size_t at = start + elements;; at += elements) {
    // A gap, then a whole character.
    if (at + 1 + elements > n) return nullptr;
    const int64_t gap = runs_[at];
    if (3 * gap > width) return nullptr;
    const int64_t next = Sum(runs_, at + 1, symbology_.elements);
    if (!SimilarWidth(next, width)) return nullptr;
    const char c = characterAt(at + 1);
    if (c == 0) return nullptr;
    characters_ += c;
    characterX += width + gap;
    width = next;
    ++at;
    if (symbology_.startStop.find(c) == std::string_view::npos) continue;

    const size_t after = at + elements;
    if (after + 1 < n && !Quiet(runs_[after], width)) return nullptr;
    break;
  }
  if (static_cast<int>(characters_.size()) - 2 < symbology_.minLength) return nullptr;
  std::string text;
  if (!decodeText(characters_, hints, text) || text.empty()) return nullptr;

  const float y = static_cast<float>(rowNumber);
  return std::make_unique<TReadResult>(
      std::move(text), TByteArray{},
      TResultPoints{
          std::make_shared<TResultPoint>(static_cast<float>(x + startWidth / 2.0), y),
          std::make_shared<TResultPoint>(static_cast<float>(characterX + width / 2.0), y)},
      symbology_.format);
}

}  // namespace quillon
