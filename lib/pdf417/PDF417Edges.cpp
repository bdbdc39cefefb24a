/*
 * Follows pattern hits from scan line to scan line, fits a straight edge through them, and reads
 * runs and codewords along free lines between edges. A hit is placed by its line's number and its
 * position along that line, which mean different pixels in each family of scan lines. AddToChains
 * and CloseChains gather hits into chains, FitEdge turns a chain into an edge in pixels, and
 * FacingEdge and JoinedCollinear pair or merge edges. The matrix and the greyscale are both
 * sampled into the same TLineRuns, so DarkStartNear and CodewordAt work on either. An edge points
 * back at its chain, so the chains must outlive the edges.
 */
#include "pdf417/PDF417Edges.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

namespace quillon::pdf417 {
namespace {

// Pixels per unit of `along`.
float AlongScale(int family) { return family == 2 || family == 3 ? 1.41421356f : 1.0f; }

// Families from 4 on: lines at 7.5 degrees times these (the others are rows, columns and
// diagonals), their unit direction and normal.
constexpr int kSteps[kEveryAngleFamilies - kFamilies] = {1,  2,  3,  4,  5,  7,  8,  9,  10, 11,
                                                         13, 14, 15, 16, 17, 19, 20, 21, 22, 23};
void Directions(int family, TPoint& along, TPoint& normal) {
  const float angle = kSteps[family - kFamilies] * 7.5f * 3.14159265f / 180;
  along = {std::cos(angle), std::sin(angle)};
  normal = {-along.y, along.x};
}

// Runs of a packed row of bits (least significant bit first): lengths and the first colour.
void WordRuns(const uint32_t* words, int width, std::vector<int>& runs, bool& firstDark) {
  runs.clear();
  // An empty row gives no runs and leaves firstDark as it was.
  if (width <= 0) return;
  firstDark = words[0] & 1;
  bool dark = firstDark;
  int at = 0;
  while (at < width) {
    // The next bit of the other colour: the first set bit of the word, inverted when dark.
    int next = at;
    int word = at >> 5;
    // Bits before `at` are masked off, or an earlier change of colour would be found again. At 35
    // this is word 1 with its lowest three bits cleared.
    uint32_t bits = (dark ? ~words[word] : words[word]) & (~0u << (at & 31));
    const int words32 = (width + 31) >> 5;
    while (bits == 0 && ++word < words32) bits = dark ? ~words[word] : words[word];
    // The count of trailing zeros is undefined for 0, so a row that ends in one colour is handled
    // apart. The limit to width matters when the last word is only partly used: its spare bits may
    // look like a change of colour.
    next = bits == 0 ? width : std::min(width, (word << 5) + __builtin_ctz(bits));
    runs.push_back(next - at);
    at = next;
    dark = !dark;
  }
}

// a[i] bit j and a[j] bit i exchanged: the 32 by 32 block transposed in halves, quarters...
void Transpose32(uint32_t (&a)[32]) {
  uint32_t mask = 0x0000FFFF;
  // The mask picks the low half of each group of 2j bits: 0x0000FFFF for j = 16, then 0x00FF00FF
  // for j = 8. The step of k skips rows with bit j set, since those are reached as k + j; for j =
  // 8 it goes from 7 to 16.
  for (int j = 16; j != 0; j >>= 1, mask ^= mask << j)
    for (int k = 0; k < 32; k = (k + j + 1) & ~j) {
      // Swaps the upper half of row k's groups with the lower half of row k + j's by exclusive or,
      // needing no second copy.
      const uint32_t t = ((a[k] >> j) ^ a[k + j]) & mask;
      a[k + j] ^= t;
      a[k] ^= t << j;
    }
}

}  // namespace

// Row x of the result is column x of the image, so a column's runs can be had a word at a time by
// reading the result as family 0.
TBitMatrix Transposed(const TBitMatrix& image) {
  const int w = image.width(), h = image.height();
  TBitMatrix t(h, w);
  uint32_t block[32];
  for (int y0 = 0; y0 < h; y0 += 32)
    for (int g = 0; g < image.rowSize(); ++g) {
      // Rows below the image count as light, to fill the last block: with 40 rows, the second
      // block has 8 real rows and 24 of zeros.
      for (int i = 0; i < 32; ++i) block[i] = y0 + i < h ? image.rowWords(y0 + i)[g] : 0;
      Transpose32(block);
      // After the transposition block[i] holds 32 pixels of image column g * 32 + i, from row y0
      // down. Columns in the padding of the last word have no row in the result and are skipped.
      for (int i = 0; i < 32 && g * 32 + i < w; ++i) t.rowWords(g * 32 + i)[y0 / 32] = block[i];
    }
  return t;
}

TPoint ImagePoint(int family, float along, float line) {
  if (family >= kFamilies) {
    TPoint d, n;
    Directions(family, d, n);
    return {along * d.x + line * n.x, along * d.y + line * n.y};
  }
  switch (family) {
    case 0: return {along, line};
    case 1: return {line, along};
    case 2: return {along, along + line};
    default: return {along, line - along};
  }
}

// Lines run from first up to but not including end. Family 2 numbers its lines by y - x, so they
// start at 1 - w in the top right corner; family 3 numbers them by x + y.
void LineRange(const TBitMatrix& image, int family, int& first, int& end) {
  const int w = image.width(), h = image.height();
  if (family < kFamilies) {
    first = family == 2 ? 1 - w : 0;
    end = family == 0 ? h : family == 2 ? h : w + h - 1;
    return;
  }
  TPoint d, n;
  Directions(family, d, n);
  float lo = 0, hi = 0;
  // A corner's projection on the normal is the number of the line through it, so the extremes
  // bound the image. At 7.5 degrees a 100 by 50 image projects to about -13.1 up to 49.6, giving
  // lines -14 to 49.
  for (TPoint c : {TPoint{0, 0}, TPoint{float(w), 0}, TPoint{0, float(h)}, TPoint{float(w), float(h)}}) {
    lo = std::min(lo, c.x * n.x + c.y * n.y);
    hi = std::max(hi, c.x * n.x + c.y * n.y);
  }
  first = static_cast<int>(std::floor(lo));
  end = static_cast<int>(std::ceil(hi));
}

// Runs are counted from position `first` along the line, which must be added to get a position
// ImagePoint understands. A line that misses the image gives no runs and leaves firstDark unset.
void LineRuns(const TBitMatrix& image, int family, int k, std::vector<int>& runs,
              bool& firstDark, int& first) {
  first = 0;
  if (family == 0) return WordRuns(image.rowWords(k), image.width(), runs, firstDark);
  runs.clear();
  const int w = image.width(), h = image.height();
  if (family >= kFamilies) {
    // Where the line is on the image: x = a dx + k nx in [0, w - 1], y likewise.
    TPoint d, n;
    Directions(family, d, n);
    const float ox = k * n.x, oy = k * n.y;
    float a0 = -1e9f, a1 = 1e9f;
    // Each axis allows the stretch of the line between its two borders, and the line is on the
    // image where both do. The borders swap order when the step is negative, hence min and max.
    for (auto [o, step, size] : {std::tuple{ox, d.x, w}, std::tuple{oy, d.y, h}}) {
      const float p = (0 - o) / step, q = (size - 1 - o) / step;
      a0 = std::max(a0, std::min(p, q));
      a1 = std::min(a1, std::max(p, q));
    }
    if (a0 > a1) return;
    first = static_cast<int>(std::ceil(a0));
    const int last = static_cast<int>(std::floor(a1));
    // 16.16 fixed point along the line, half a pixel added for rounding.
    const int32_t stepX = static_cast<int32_t>(std::lround(d.x * 65536)), stepY = static_cast<int32_t>(std::lround(d.y * 65536));
    int32_t fx = static_cast<int32_t>(std::lround((ox + first * d.x + 0.5f) * 65536));
    int32_t fy = static_cast<int32_t>(std::lround((oy + first * d.y + 0.5f) * 65536));
    bool colour = false;
    for (int a = first; a <= last; ++a, fx += stepX, fy += stepY) {
      // The rounded step drifts slightly over a long line, so an end pixel could land just outside
      // without the clamp.
      const int x = std::clamp(fx >> 16, 0, w - 1), y = std::clamp(fy >> 16, 0, h - 1);
      const bool dark = image.GetBit(x, y);
      if (a == first || dark != colour) {
        if (a == first) firstDark = dark;
        colour = dark;
        runs.push_back(0);
      }
      ++runs.back();
    }
    return;
  }
  const int a0 = family == 2 ? std::max(0, -k) : std::max(0, k - h + 1);
  const int a1 = family == 2 ? std::min(w, h - k) - 1 : std::min(w - 1, k);
  first = a0;
  bool colour = false;
  for (int a = a0; a <= a1; ++a) {
    const bool dark = family == 2 ? image.GetBit(a, a + k) : image.GetBit(a, k - a);
    if (a == a0) {
      firstDark = colour = dark;
      runs.push_back(0);
    } else if (dark != colour) {
      colour = dark;
      runs.push_back(0);
    }
    ++runs.back();
  }
}

// Hits must come in order of rising line, as the gap is measured forwards from a chain's last hit.
// The hit goes to the first open chain that fits, or else opens its own.
void AddToChains(const TFound& f, int family, float maxGap, std::vector<TChain>& open) {
  const TFound& h = f;
  for (auto& c : open) {
    if (c.start != f.start || c.dir != f.dir) continue;
    const TFound& last = c.hits.back();
    if (f.line - last.line > maxGap * last.module + kScanStep) continue;
    float predicted = last.inner;
    if (c.hits.size() >= 2) {
      const TFound& before = c.hits[c.hits.size() - 2];
      predicted += (last.inner - before.inner) / (last.line - before.line) * (f.line - last.line);
    }
    if (std::abs(predicted - h.inner) <= 1.5f * last.module + 1.5f) {
      c.hits.push_back(h);
      return;
    }
  }
  open.push_back(TChain{family, f.start, f.dir, {h}});
}

// Uses the same gap as AddToChains, so a chain closed here could take no hit from this line or a
// later one. Chains with too few hits are dropped. A chain stays open until a line beyond its gap
// is passed in, so the last ones need such a call too.
void CloseChains(int line, float maxGap, size_t minHits, std::vector<TChain>& open,
                 std::vector<TChain>& chains) {
  for (size_t i = 0; i < open.size();) {
    const TFound& last = open[i].hits.back();
    if (line - last.line > maxGap * last.module + kScanStep) {
      if (open[i].hits.size() >= minHits) chains.push_back(std::move(open[i]));
      // The last chain fills the hole, so i stays put for it to be checked in turn. The order of
      // the open chains is not kept.
      open[i] = std::move(open.back());
      open.pop_back();
    } else {
      ++i;
    }
  }
}

// The chain needs hits on at least two different lines, or the edge has no direction. Inner is
// fitted against line, not y against x, so an edge square to its scan lines causes no infinite
// slope.
TEdge FitEdge(const TChain& c) {
  // inner = a + b * line, least squares.
  double sl = 0, si = 0, sll = 0, sli = 0;
  const double n = static_cast<double>(c.hits.size());
  std::vector<float> modules;
  for (const auto& h : c.hits) {
    sl += h.line;
    si += h.inner;
    sll += double(h.line) * h.line;
    sli += double(h.line) * h.inner;
    modules.push_back(h.module);
  }
  const double d = n * sll - sl * sl;
  const double b = d != 0 ? (n * sli - sl * si) / d : 0;
  const double a = (si - b * sl) / n;
  const float l0 = c.hits.front().line;
  const float l1 = c.hits.back().line;
  TEdge e;
  e.chain = &c;
  e.first = ImagePoint(c.family, static_cast<float>(a + b * l0), l0);
  e.last = ImagePoint(c.family, static_cast<float>(a + b * l1), l1);
  // The median keeps a few badly measured hits from changing the module size.
  std::nth_element(modules.begin(), modules.begin() + modules.size() / 2, modules.end());
  e.module = modules[modules.size() / 2] * AlongScale(c.family);
  // Across the edge: perpendicular to it, towards the data.
  float dx = e.last.x - e.first.x, dy = e.last.y - e.first.y;
  const float len = std::hypot(dx, dy);
  dx /= len;
  dy /= len;
  TPoint across{-dy, dx};
  const TPoint origin = ImagePoint(c.family, 0, 0);
  const TPoint step = ImagePoint(c.family, static_cast<float>(c.dir), 0);
  const TPoint dataSide{step.x - origin.x, step.y - origin.y};
  // Of the two perpendiculars, the one that agrees with the chain's dir along its scan line is
  // kept; dir says on which side of the pattern the data lies.
  if (across.x * dataSide.x + across.y * dataSide.y < 0) across = {dy, -dx};
  e.across = across;
  return e;
}

// Takes two samples a pixel, so edges are in pixels from a, in steps of a half. The first entry is
// 0 and the last the line's end, with run k between entries k and k + 1. A line under one pixel
// gives no edges, and points off the image read as light.
void SampleLine(const TBitMatrix& image, TPoint a, TPoint b, TLineRuns& out) {
  out.edges.clear();
  const float length = std::hypot(b.x - a.x, b.y - a.y);
  const int samples = static_cast<int>(length * 2);
  if (samples < 2) return;
  const float sx = (b.x - a.x) / samples, sy = (b.y - a.y) / samples;
  bool colour = false;
  for (int i = 0; i <= samples; ++i) {
    const int x = static_cast<int>(a.x + sx * i), y = static_cast<int>(a.y + sy * i);
    const bool dark = x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.GetBit(x, y);
    if (i == 0) {
      out.firstDark = colour = dark;
      out.edges.push_back(0);
    } else if (dark != colour) {
      colour = dark;
      out.edges.push_back(i * 0.5f);
    }
  }
  out.edges.push_back(samples * 0.5f);
}

// A source whose size differs from the matrix's is treated as none, because both are sampled at
// the same coordinates.
TGreyLines::TGreyLines(const TLuminanceSource* source, int width, int height)
    : source_(source != nullptr && source->Width() == width && source->Height() == height &&
                      width >= 2 && height >= 2
                  ? source
                  : nullptr) {}

// False means only that there is no greyscale to read; a line too short or off the image still
// returns true, with few edges or none. The pixels are fetched at the first call and kept, since
// view_ points into them.
bool TGreyLines::Sample(TPoint a, TPoint b, float module, TLineRuns& out) {
  if (source_ == nullptr) return false;
  if (!pixels_) {
    pixels_ = source_->Matrix();
    view_ = {pixels_->data(), source_->Width(), source_->Height()};
  }
  out.edges.clear();
  const float length = std::hypot(b.x - a.x, b.y - a.y);
  const int samples = static_cast<int>(length * 2);
  if (samples < 2) return true;
  out.edges.push_back(0);
  out.firstDark = false;
  // Half-pixel steps: the direction is half a unit vector, so the across spacing is counted in
  // half pixels as well (0.3 module either side).
  const float dx = (b.x - a.x) / length * 0.5f, dy = (b.y - a.y) / length * 0.5f;
  const TAcross across{3, 0.6f * module};
  std::optional<TImageLine> line = ClipLine(view_.width, view_.height, a.x, a.y, dx, dy, across.Margin());
  int first = 0, count = 0;
  if (line) {
    // Turns the clipped start into a sample index. The step has length one half, so the product is
    // half the distance in pixels, and there are two samples a pixel: 3 pixels in gives 1.5 * 4 =
    // 6.
    first = static_cast<int>(std::lround(((line->x - a.x) * dx + (line->y - a.y) * dy) * 4));
    count = line->count;
    // A clipped line that begins before a is moved forward to it: first = -4 with 50 samples
    // leaves 46, starting at a.
    if (first < 0) {
      line->x -= first * dx;
      line->y -= first * dy;
      count += first;
      first = 0;
    }
    count = std::min(count, samples + 1 - first);
  }
  if (count >= 2) {
    line->count = count;
    SampleLine(view_, *line, across, profile_);
    // Each sample against the middle of the darkest and lightest in the 5 modules about it
    // (blocks of one module): glare changes the ink's grey within a codeword.
    constexpr int reachBlocks = 2;
    // Samples are half a pixel apart, so 2 * module of them make one module.
    const int block = std::max(2, static_cast<int>(2 * module));
    const int blocks = (count + block - 1) / block;
    low_.assign(blocks, 255);
    high_.assign(blocks, 0);
    for (int i = 0; i < count; ++i) {
      low_[i / block] = std::min(low_[i / block], profile_[i]);
      high_[i / block] = std::max(high_[i / block], profile_[i]);
    }
    // Less contrast than this is paper or the inside of a wide element: such samples keep the
    // threshold before them (paper at the start of the line).
    constexpr float kMinContrast = 16;
    bool colour = false;
    // Starting at -1, the threshold has no sample below it, so everything reads as light until a
    // window shows enough contrast.
    float previous = 0, previousThreshold = 0, threshold = -1;
    for (int i = 0, thresholdBlock = -1; i < count; ++i) {
      const int j = i / block;
      if (j != thresholdBlock) {  // one window a block
        thresholdBlock = j;
        float lo = low_[j], hi = high_[j];
        for (int k = std::max(0, j - reachBlocks); k <= std::min(blocks - 1, j + reachBlocks); ++k)
          lo = std::min(lo, low_[k]), hi = std::max(hi, high_[k]);
        if (hi - lo >= kMinContrast) threshold = (lo + hi) / 2;
      }
      const float v = profile_[i];
      const bool dark = v < threshold;
      // Only a line that starts on the image takes its first colour from a sample. Otherwise it
      // starts light, and a dark first sample adds an edge where the image begins.
      if (i == 0 && first == 0) {
        out.firstDark = colour = dark;
      } else if (dark != colour) {
        // Where the line crosses the threshold between this sample and the one before.
        float f = 0.5f;
        const float t = (threshold + previousThreshold) / 2;
        // Places the edge between samples in proportion to the greys: from 150 to 90 with a
        // threshold of 120 it lies halfway. The clamp is needed because the threshold may change
        // between the two samples, putting the crossing outside them.
        if (i > 0 && v != previous) f = std::clamp((t - previous) / (v - previous), 0.0f, 1.0f);
        out.edges.push_back((first + i - 1 + f) * 0.5f);
        colour = dark;
      }
      previous = v;
      previousThreshold = threshold;
    }
    // Light beyond the image.
    if (colour && first + count - 1 < samples) out.edges.push_back((first + count - 0.5f) * 0.5f);
  }
  out.edges.push_back(samples * 0.5f);
  return true;
}

// Returns the index of the run, or -1 when no dark run starts within the distance, which itself
// still counts. The last edge is left out because it ends the line and starts no run.
int DarkStartNear(const TLineRuns& runs, float position, float within) {
  int best = -1;
  float bestDistance = within;
  for (size_t r = 0; r + 1 < runs.edges.size(); ++r) {
    if (!runs.Dark(r)) continue;
    const float d = std::abs(runs.edges[r] - position);
    if (d <= bestDistance) {
      best = static_cast<int>(r);
      bestDistance = d;
    }
  }
  return best;
}

// A codeword is eight runs, so edge r + 8 must exist. The width limits reject a wrong start before
// the pattern is looked up: an expected 34 pixels allows 25.5 to 44.2. ReadLine passes each
// accepted width on as the next expected one, which follows gradual changes in scale.
TCodeword CodewordAt(const TLineRuns& runs, int r, float expected, float& width) {
  if (r < 0 || r + 8 >= static_cast<int>(runs.edges.size())) return {};
  float widths[8];
  for (int i = 0; i < 8; ++i) widths[i] = runs.edges[r + i + 1] - runs.edges[r + i];
  width = runs.edges[r + 8] - runs.edges[r];
  if (width < 0.75f * expected || width > 1.3f * expected) return {};
  return CodewordOfPattern(PatternOfWidths(widths));
}

// Returns the nearest edge that faces s, or null. The pointer is into others, so it lasts only
// while that vector is unchanged.
const TEdge* FacingEdge(const TEdge& s, std::vector<TEdge>& others, float minModules) {
  const TEdge* partner = nullptr;
  float bestDistance = 1e9f;
  const float sx = s.last.x - s.first.x, sy = s.last.y - s.first.y;
  const float sLength = std::hypot(sx, sy);
  for (TEdge& e : others) {
    if (e.module > 1.6f * s.module || s.module > 1.6f * e.module) continue;
    // Turns the other edge, in place, to run the same way as s, as ReadSymbol joins equal
    // fractions of both. The turn stays even if the edge is then rejected.
    if ((e.last.x - e.first.x) * sx + (e.last.y - e.first.y) * sy < 0) std::swap(e.first, e.last);
    const float ex = e.last.x - e.first.x, ey = e.last.y - e.first.y;
    const float eLength = std::hypot(ex, ey);
    // The cross product over both lengths is the sine of the angle between them, so edges up to
    // about 20 degrees from parallel pass, leaving room for perspective.
    if (sLength <= 0 || eLength <= 0 || std::abs(sx * ey - sy * ex) > 0.35f * sLength * eLength) continue;
    // Both across directions point to the data, so those of a true pair are nearly opposite.
    if (e.across.x * s.across.x + e.across.y * s.across.y > -0.8f) continue;
    const TPoint d{e.first.x - s.first.x, e.first.y - s.first.y};
    const float distance = d.x * s.across.x + d.y * s.across.y;
    if (distance < minModules * s.module || distance > bestDistance) continue;
    // Overlap of the two along s.
    const float t0 = (d.x * sx + d.y * sy) / sLength;
    const float t1 = ((e.last.x - s.first.x) * sx + (e.last.y - s.first.y) * sy) / sLength;
    const float overlap = std::min(sLength, t1) - std::max(0.0f, t0);
    // For s from 0 to 100 and the other from 70 to 150 the overlap is 30, under half of the
    // shorter length of 80, so they are no pair.
    if (overlap < 0.5f * std::min(sLength, eLength)) continue;
    bestDistance = distance;
    partner = &e;
  }
  return partner;
}

// Works on its own copy and returns the joined edges together with those that found no partner.
// The size of the gap between two parts is not limited here. Every join removes one edge, so the
// outer loop ends.
std::vector<TEdge> JoinedCollinear(std::vector<TEdge> edges) {
  auto length = [](const TEdge& e) { return std::hypot(e.last.x - e.first.x, e.last.y - e.first.y); };
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < edges.size() && !joined; ++i)
      for (size_t j = i + 1; j < edges.size() && !joined; ++j) {
        TEdge& a = edges[i];
        const TEdge& b = edges[j];
        // Start edges join only start edges, and the data must lie on the same side of both.
        if (a.chain->start != b.chain->start || a.across.x * b.across.x + a.across.y * b.across.y < 0.95f) continue;
        if (a.module > 1.4f * b.module || b.module > 1.4f * a.module) continue;
        const float la = length(a);
        if (la <= 0 || length(b) <= 0) continue;
        const TPoint u{(a.last.x - a.first.x) / la, (a.last.y - a.first.y) / la};
        // Both ends of b within a module and a half of a's line.
        auto off = [&](TPoint p) { return std::abs((p.x - a.first.x) * a.across.x + (p.y - a.first.y) * a.across.y); };
        const float module = std::max(a.module, b.module);
        if (off(b.first) > 1.5f * module || off(b.last) > 1.5f * module) continue;
        auto along = [&](TPoint p) { return (p.x - a.first.x) * u.x + (p.y - a.first.y) * u.y; };
        TPoint ends[4] = {a.first, a.last, b.first, b.last};
        std::sort(std::begin(ends), std::end(ends), [&](TPoint p, TPoint q) { return along(p) < along(q); });
        // The longer part supplies module, across and chain, while the ends are the outermost of
        // all four. It is a copy, because a is overwritten next.
        TEdge whole = length(a) >= length(b) ? a : b;
        whole.first = ends[0];
        whole.last = ends[3];
        a = whole;
        edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(j));
        // Ends both inner loops, since the erase invalidates b and the longer edge may now line up
        // with edges already passed over.
        joined = true;
      }
  }
  return edges;
}

// Expects the corners in order around a convex shape; a side without length makes the answer
// false.
bool Inside(const TPoint (&q)[4], TPoint p, float margin) {
  float sign = 0;
  for (int i = 0; i < 4; ++i) {
    const TPoint& a = q[i];
    const TPoint& b = q[(i + 1) % 4];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 0) return false;
    const float side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
    // The first side decides which sign means inside, so corners listed either way round work, as
    // for mirrored symbols. The later sides then let the point lie up to margin pixels beyond
    // them.
    if (sign == 0) sign = side >= 0 ? 1 : -1;
    if (side * sign < -margin) return false;
  }
  return true;
}

}  // namespace quillon::pdf417
