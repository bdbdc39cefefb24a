#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "core/BitMatrix.h"
#include "pdf417/PDF417Codewords.h"
#include "pdf417/PDF417Detector.h"

namespace quillon::pdf417 {

// Edges of stacked symbols found by scan lines: a pattern every row of a symbol repeats at its
// side (PDF417's start and stop patterns, MicroPDF417's row address patterns) met on many
// lines, chained into a straight edge. Scan lines come in four families: rows, columns and the
// two diagonals, so that one of them runs within 23 degrees of a symbol's rows whatever its
// angle. A point on line k of a family is given by its `along` coordinate (x, or y for
// columns).

constexpr int kScanStep = 3;  // every third line of each family is searched for edge patterns
constexpr int kFamilies = 4;
// With lines every 7.5 degrees between those: within 4 degrees of any direction, for symbols
// whose rows a line must follow closely (MicroPDF417's are 2 modules high).
constexpr int kEveryAngleFamilies = 24;

// The lines of a family other than columns: k from first to before end.
void LineRange(const TBitMatrix& image, int family, int& first, int& end);

TPoint ImagePoint(int family, float along, float line);

// A pattern met on one scan line, before it joins a chain.
struct TFound {
  float line;
  bool start;    // which of the symbol's two sides (PDF417: start pattern; Micro: left side)
  int dir;       // +1 when the data lie at larger coordinates along the line than the edge
  float inner;   // along the line: the edge's position
  float module;  // in units of along
  int address = -1;  // MicroPDF417: the row address read beside the edge
};

// Patterns of one kind seen along one edge of a symbol.
struct TChain {
  int family;
  bool start;
  int dir;
  std::vector<TFound> hits;
};

// A fitted edge: image points at its first and last hit, the module size, and the unit vector
// across it into the data.
struct TEdge {
  TPoint first, last;
  float module = 0;
  TPoint across;
  const TChain* chain = nullptr;
};

// Runs of line k of the row or a diagonal family: lengths, the first run's colour and its
// along coordinate. Rows go a word at a time, diagonals a pixel at a time.
void LineRuns(const TBitMatrix& image, int family, int k, std::vector<int>& runs,
              bool& firstDark, int& first);

// Adds a pattern to the open chain it continues (within maxGap modules of its last hit), or
// opens a chain.
void AddToChains(const TFound& f, int family, float maxGap, std::vector<TChain>& open);
// Chains the scan has left behind at line are closed: kept when they have minHits.
void CloseChains(int line, float maxGap, size_t minHits, std::vector<TChain>& open,
                 std::vector<TChain>& chains);

// Every kScanStep-th column's runs, the image read row after row with each word serving 32
// columns. At the end of each run, onRun(column, y, last, count, endedDark) gets the
// column's newest N runs in `last` (newest last; count of them seen so far, may exceed N) and
// y, the row where the newest began its successor.
template <size_t N, typename OnRun>
void ForEachColumnRun(const TBitMatrix& image, OnRun&& onRun) {
  const int w = image.width(), h = image.height(), groups = (w + 31) / 32;
  std::vector<uint32_t> masks(groups, 0);
  for (int c = 0; c < w; c += kScanStep) masks[c / 32] |= 1u << (c % 32);
  std::vector<int> start(w, 0), count(w, 0);
  std::vector<std::array<int, N>> last(w);
  for (int y = 1; y <= h; ++y) {
    const uint32_t* previous = image.rowWords(y - 1);
    const uint32_t* word = y < h ? image.rowWords(y) : nullptr;
    for (int g = 0; g < groups; ++g) {
      // The image's end closes every column's last run.
      const uint32_t change = word != nullptr ? (word[g] ^ previous[g]) & masks[g] : masks[g];
      for (uint32_t m = change; m != 0; m &= m - 1) {
        const int bit = __builtin_ctz(m);
        const int c = g * 32 + bit;
        auto& runs = last[c];
        std::copy(runs.begin() + 1, runs.end(), runs.begin());
        runs[N - 1] = y - start[c];
        start[c] = y;
        onRun(c, y, runs, ++count[c], ((previous[g] >> bit) & 1) != 0);
      }
    }
  }
}

// Chains of every family up to `families`: rows and diagonals through lineHits(runs,
// firstDark, at, line, found), columns through columnHits(column, y, last, count, endedDark,
// found) over their newest N runs; each appends what it meets.
template <size_t N, typename LineHits, typename ColumnHits>
std::vector<TChain> FindChains(const TBitMatrix& image, int families, float maxGap,
                               size_t minHits, LineHits&& lineHits, ColumnHits&& columnHits) {
  std::vector<TChain> chains;
  std::vector<TFound> found;
  for (int family = 0; family < families; ++family) {
    std::vector<TChain> open;
    if (family == 1) {
      found.clear();
      ForEachColumnRun<N>(image, [&](int c, int y, const std::array<int, N>& last, int count,
                                     bool endedDark) { columnHits(c, y, last, count, endedDark, found); });
      std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
        return a.line < b.line || (a.line == b.line && a.inner < b.inner);
      });
      for (const TFound& f : found) {
        CloseChains(static_cast<int>(f.line), maxGap, minHits, open, chains);
        AddToChains(f, family, maxGap, open);
      }
    } else {
      int k0 = 0, k1 = 0;
      LineRange(image, family, k0, k1);
      std::vector<int> runs;
      for (int line = k0; line < k1; line += kScanStep) {
        bool firstDark = false;
        int at = 0;
        LineRuns(image, family, line, runs, firstDark, at);
        found.clear();
        lineHits(runs, firstDark, at, static_cast<float>(line), found);
        for (const TFound& f : found) AddToChains(f, family, maxGap, open);
        CloseChains(line, maxGap, minHits, open, chains);
      }
    }
    for (auto& c : open)
      if (c.hits.size() >= minHits) chains.push_back(std::move(c));
  }
  return chains;
}

// The chain's hits fitted as a straight edge.
TEdge FitEdge(const TChain& c);

// Boundaries of the runs sampled along a line from a to b: positions in pixels from a and
// whether the first run is dark.
struct TLineRuns {
  std::vector<float> edges;  // edges[0] = 0, edges.back() = length
  bool firstDark = false;
  bool Dark(size_t run) const { return (run % 2 == 0) == firstDark; }
};

// Samples the line from a to b at half pixels; outside the image is light.
void SampleLine(const TBitMatrix& image, TPoint a, TPoint b, TLineRuns& out);

// The run whose dark start lies nearest to position (within `within`), or -1.
int DarkStartNear(const TLineRuns& runs, float position, float within);

// The codeword of the 8 runs from run r, when they span 0.75 to 1.3 times expected pixels
// (their span in width); no codeword otherwise.
TCodeword CodewordAt(const TLineRuns& runs, int r, float expected, float& width);

// The edge of others facing s across a symbol's data: parallel, of a like module size, at
// least minModules beyond s, covering most of the same stretch; the nearest such, or null.
// Turns the edges of others to run the same way as s.
const TEdge* FacingEdge(const TEdge& s, std::vector<TEdge>& others, float minModules);

// The edges joined where two of one kind lie on one line, the data on the same side: one
// symbol's edge cut by a band of lost rows wider than a chain's gap. The joined edge keeps the
// chain of its longer part.
std::vector<TEdge> JoinedCollinear(std::vector<TEdge> edges);

// Whether p lies in the quadrilateral q (in order round it) grown by margin pixels.
bool Inside(const TPoint (&q)[4], TPoint p, float margin);

}  // namespace quillon::pdf417
