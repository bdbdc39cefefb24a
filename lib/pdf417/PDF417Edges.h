#pragma once

#include <utility>
#include <vector>

#include "core/BitMatrix.h"
#include "core/LineSampler.h"
#include "core/LuminanceSource.h"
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
  bool alone = false;  // MicroPDF417: the address pattern read without the codeword after it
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

// The image turned about its diagonal (row x holds column x), so that columns read a word at
// a time as rows do.
TBitMatrix Transposed(const TBitMatrix& image);

// Chains of one family from every kScanStep-th line k in [k0, k1) of `lines` (read as
// runsFamily), through lineHits(runs, firstDark, at, line, found); appended to chains.
template <typename LineHits>
void ChainLines(const TBitMatrix& lines, int runsFamily, int family, int k0, int k1, float maxGap,
                size_t minHits, LineHits& lineHits, std::vector<TChain>& chains) {
  std::vector<TChain> open;
  std::vector<TFound> found;
  std::vector<int> runs;
  for (int line = k0; line < k1; line += kScanStep) {
    bool firstDark = false;
    int at = 0;
    LineRuns(lines, runsFamily, line, runs, firstDark, at);
    found.clear();
    lineHits(runs, firstDark, at, static_cast<float>(line), found);
    for (const TFound& f : found) AddToChains(f, family, maxGap, open);
    CloseChains(line, maxGap, minHits, open, chains);
  }
  for (auto& c : open)
    if (c.hits.size() >= minHits) chains.push_back(std::move(c));
}

// Chains of every family up to `families`, each line's runs through lineHits(runs, firstDark,
// at, line, found), which appends what it meets; columns are read as the rows of the
// transposed image.
template <typename LineHits>
std::vector<TChain> FindLineChains(const TBitMatrix& image, int families, float maxGap,
                                   size_t minHits, LineHits&& lineHits) {
  std::vector<TChain> chains;
  for (int family = 0; family < families; ++family) {
    if (family == 1) {
      ChainLines(Transposed(image), 0, 1, 0, image.width(), maxGap, minHits, lineHits, chains);
    } else {
      int k0 = 0, k1 = 0;
      LineRange(image, family, k0, k1);
      ChainLines(image, family, family, k0, k1, maxGap, minHits, lineHits, chains);
    }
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

// The greyscale a black matrix was made from, for the lines whose codewords the matrix lost
// (glare, modules under two pixels): each line thresholded on its own, a few modules at a
// time, its edges placed between samples. The pixels are fetched on first use; one detection
// uses it at a time.
class TGreyLines {
 public:
  // source may be null, or of another size than the matrix: then there is no greyscale.
  TGreyLines(const TLuminanceSource* source, int width, int height);

  bool Available() const { return source_ != nullptr; }
  // Samples the line from a to b at half pixels, averaged across it over part of a module;
  // outside the image is light. False, with out untouched, when there is no greyscale.
  bool Sample(TPoint a, TPoint b, float module, TLineRuns& out);

 private:
  const TLuminanceSource* source_;
  std::shared_ptr<const TLuminances> pixels_;
  TGreyView view_;
  std::vector<float> profile_, low_, high_;
};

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
