#include "pdf417/PDF417Detector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pdf417/LineVotes.h"
#include "pdf417/PDF417Codewords.h"
#include "pdf417/PDF417Edges.h"
#include "pdf417/PDF417Symbol.h"

namespace quillon::pdf417 {
namespace {

// A chain of hits ends after a gap of this many modules (rows lost to damage or glare)...
constexpr float kMaxGap = 3;
// ...and makes an edge with this many hits, as few as a short symbol turned 30 degrees gives.
constexpr size_t kMinHits = 3;

constexpr std::array<int, 8> kStart = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr std::array<int, 9> kStop = {7, 1, 1, 3, 1, 1, 1, 2, 1};

template <typename T, size_t N>
bool Matches(const T* runs, const std::array<int, N>& expected, bool reversed, float& module) {
  T total = 0;
  int modules = 0;
  for (size_t i = 0; i < N; ++i) {
    total += runs[i];
    modules += expected[i];
  }
  module = static_cast<float>(total) / modules;
  const float tolerance = 0.6f * module + 0.5f;
  for (size_t i = 0; i < N; ++i) {
    const int e = expected[reversed ? N - 1 - i : i];
    if (std::abs(runs[i] - e * module) > tolerance) return false;
  }
  return true;
}

// Whether the runs from r[0] (n of them; r[0] dark or not, beginning at `at` along the line)
// begin a start pattern (when starts) or a stop pattern (when stops), read either way.
bool PatternAt(const int* r, size_t n, bool dark, int at, bool starts, bool stops, TFound& f) {
  if (n < 8) return false;
  // The wide bar at either end must stand out before the pattern is measured.
  const bool wideFirst = dark && r[0] > 2 * r[1] && r[0] > 2 * r[2];
  const bool wideLast8 = starts && !dark && r[7] > 2 * r[6] && r[7] > 2 * r[5];
  const bool wideLast9 = stops && n >= 9 && dark && r[8] > 2 * r[7] && r[8] > 2 * r[6];
  if (!wideFirst && !wideLast8 && !wideLast9) return false;
  auto end = [&](int count) {
    int e = at;
    for (int i = 0; i < count; ++i) e += r[i];
    return static_cast<float>(e);
  };
  if (starts && wideFirst && Matches(r, kStart, false, f.module)) {
    f.start = true, f.dir = +1, f.inner = end(8);
  } else if (wideLast8 && Matches(r, kStart, true, f.module)) {
    f.start = true, f.dir = -1, f.inner = static_cast<float>(at);
  } else if (stops && n >= 9 && wideFirst && Matches(r, kStop, false, f.module)) {
    f.start = false, f.dir = -1, f.inner = static_cast<float>(at);
  } else if (wideLast9 && Matches(r, kStop, true, f.module)) {
    f.start = false, f.dir = +1, f.inner = end(9);
  } else {
    return false;
  }
  return true;
}

// Start and stop patterns on one line's runs.
void HitsOnLine(const std::vector<int>& runs, bool firstDark, int at, float line,
                std::vector<TFound>& found) {
  for (size_t k = 0; k + 8 <= runs.size(); at += runs[k], ++k) {
    TFound f{line, false, 0, 0, 0};
    if (PatternAt(&runs[k], runs.size() - k, (k % 2 == 0) == firstDark, at, true, true, f))
      found.push_back(f);
  }
}

// The edge followed along its line beyond the hits that found it, as far as lines across it
// (along its normal, so at any angle) still cross its pattern, and fitted again through all
// the points: the pattern's full length however the scan lines met it. Lines the matrix loses
// (glare over the pattern) are read again on the greyscale.
TEdge Traced(const TBitMatrix& image, TGreyLines& grey, const TEdge& e, bool start) {
  const float m = e.module;
  float ux = e.last.x - e.first.x, uy = e.last.y - e.first.y;
  const float length = std::hypot(ux, uy);
  if (length <= 0) return e;
  ux /= length;
  uy /= length;
  const float patternModules = start ? 17.0f : 18.0f;
  TLineRuns runs;
  // The inner edge where a line across the pattern at p meets it, or false.
  auto probe = [&](TPoint p, TPoint& inner) {
    const TPoint a{p.x - e.across.x * (patternModules + 3) * m, p.y - e.across.y * (patternModules + 3) * m};
    const TPoint b{p.x + e.across.x * 2 * m, p.y + e.across.y * 2 * m};
    const size_t count = start ? 8 : 9;
    float widths[9];
    SampleLine(image, a, b, runs);
    for (bool again = true;; again = false) {
      const size_t n = runs.edges.size();
      for (size_t k = 0; k + count < n; ++k) {
        if (!runs.Dark(k)) continue;
        for (size_t i = 0; i < count; ++i) widths[i] = runs.edges[k + i + 1] - runs.edges[k + i];
        float module = 0;
        const bool match = start ? Matches(widths, kStart, false, module) : Matches(widths, kStop, true, module);
        if (!match || module < 0.6f * m || module > 1.6f * m) continue;
        const float at = runs.edges[k + count];
        inner = {a.x + e.across.x * at, a.y + e.across.y * at};
        return true;
      }
      if (!again || !grey.Sample(a, b, m, runs)) return false;
    }
  };
  std::vector<TPoint> points{e.first, e.last};
  float tMin = 0, tMax = length;
  for (int side : {-1, 1}) {
    int misses = 0;
    float t = side < 0 ? 0 : length;
    while (misses < 3) {
      t += side * std::max(1.0f, m);
      // Bounded by the image and by how long a symbol's edge can be: 90 rows of 10 modules.
      if (std::abs(t) > 900 * m + length) break;
      const TPoint p{e.first.x + ux * t, e.first.y + uy * t};
      if (p.x < 0 || p.y < 0 || p.x >= image.width() || p.y >= image.height()) break;
      TPoint inner;
      if (!probe(p, inner)) {
        ++misses;
        continue;
      }
      misses = 0;
      points.push_back(inner);
      (side < 0 ? tMin : tMax) = t;
    }
  }
  // offset from the first point across the edge = a + b * t, least squares.
  double st = 0, so = 0, stt = 0, sto = 0;
  for (const TPoint& p : points) {
    const double t = (p.x - e.first.x) * ux + (p.y - e.first.y) * uy;
    const double o = (p.x - e.first.x) * e.across.x + (p.y - e.first.y) * e.across.y;
    st += t, so += o, stt += t * t, sto += t * o;
  }
  const double n = static_cast<double>(points.size());
  const double d = n * stt - st * st;
  const double b = d > 1e-9 ? (n * sto - st * so) / d : 0;
  const double a = (so - b * st) / n;
  TEdge traced = e;
  auto at = [&](float t) {
    const float o = static_cast<float>(a + b * t);
    return TPoint{e.first.x + ux * t + e.across.x * o, e.first.y + uy * t + e.across.y * o};
  };
  traced.first = at(tMin);
  traced.last = at(tMax);
  const float nx = traced.last.x - traced.first.x, ny = traced.last.y - traced.first.y;
  const float nl = std::hypot(nx, ny);
  if (nl > 0) {
    TPoint across{-ny / nl, nx / nl};
    if (across.x * e.across.x + across.y * e.across.y < 0) across = {ny / nl, -nx / nl};
    traced.across = across;
  }
  return traced;
}

// Stretches two facing edges (b run the same way as a) along their lines to cover the union of
// their extents measured along a; false when neither grows by more than two modules.
bool SpannedTogether(TEdge& a, TEdge& b) {
  const float la = std::hypot(a.last.x - a.first.x, a.last.y - a.first.y);
  const float lb = std::hypot(b.last.x - b.first.x, b.last.y - b.first.y);
  if (la <= 0 || lb <= 0) return false;
  const TPoint u{(a.last.x - a.first.x) / la, (a.last.y - a.first.y) / la};
  const TPoint ub{(b.last.x - b.first.x) / lb, (b.last.y - b.first.y) / lb};
  const float cosine = u.x * ub.x + u.y * ub.y;
  if (cosine < 0.5f) return false;
  auto along = [&](TPoint p) { return (p.x - a.first.x) * u.x + (p.y - a.first.y) * u.y; };
  const float b0 = along(b.first), b1 = along(b.last);
  const float lo = std::min(0.0f, b0), hi = std::max(la, b1);
  const float grow = 2 * std::max(a.module, b.module);
  if (-lo <= grow && hi - la <= grow && b0 - lo <= grow && hi - b1 <= grow) return false;
  const TPoint a0 = a.first, b0p = b.first;
  a.first = {a0.x + u.x * lo, a0.y + u.y * lo};
  a.last = {a0.x + u.x * hi, a0.y + u.y * hi};
  b.first = {b0p.x + ub.x * (lo - b0) / cosine, b0p.y + ub.y * (lo - b0) / cosine};
  b.last = {b0p.x + ub.x * (hi - b0) / cosine, b0p.y + ub.y * (hi - b0) / cosine};
  return true;
}

// One codeword a scan line read: its column counted from the left (or right) indicator.
struct TRead {
  int column;
  bool fromRight;
  TCodeword codeword;
};

// Reads codewords from the line's start (and backwards from its end when fromEnd) until
// the runs give out.
void ReadLine(const TLineRuns& runs, float module, bool fromEnd, int maxColumns,
              std::vector<TRead>& reads) {
  const float begin = 2 * module, total = runs.edges.back() - 2 * module;
  float expected = 17 * module;
  int r = DarkStartNear(runs, begin, 2 * module + 1);
  int failures = 0;
  for (int column = 0; column < maxColumns && r >= 0; ++column) {
    float width = 0;
    const TCodeword cw = CodewordAt(runs, r, expected, width);
    float next;
    if (cw.value >= 0) {
      reads.push_back({column, false, cw});
      expected = width;
      failures = 0;
      next = runs.edges[r + 8];
      r += 8;
      if (fromEnd && next > total - 0.5f * expected) break;
      continue;
    }
    if (++failures > 3) break;
    next = runs.edges[r] + expected;
    if (next > total - 0.5f * expected) break;
    r = DarkStartNear(runs, next, 0.3f * expected);
    if (r < 0) break;
  }
  if (!fromEnd) return;
  expected = 17 * module;
  r = DarkStartNear(runs, total, 2 * module + 1);
  failures = 0;
  for (int column = 0; column < maxColumns && r >= 8; ++column) {
    float width = 0;
    const float end = runs.edges[r];
    const TCodeword cw = CodewordAt(runs, r - 8, expected, width);
    if (cw.value >= 0) {
      reads.push_back({column, true, cw});
      expected = width;
      failures = 0;
      r -= 8;
      continue;
    }
    if (++failures > 3) break;
    r = DarkStartNear(runs, end - expected, 0.3f * expected);
  }
}

struct TLineResult {
  float t;
  int row = -1;  // from an indicator
  std::vector<TRead> reads;
};

// The data's corners from the edges (across the columns from a lone start edge); reversed
// when the edges run from the last row to the first.
void SetCorners(const TEdge& start, const TEdge* stop, bool reversed, TSymbolReading& out) {
  const float module = start.module;
  out.corners[0] = start.first;
  out.corners[3] = start.last;
  if (stop != nullptr) {
    out.corners[1] = stop->first;
    out.corners[2] = stop->last;
  } else {
    const float width = 17 * module * (out.columns + 1);
    out.corners[1] = {start.first.x + start.across.x * width, start.first.y + start.across.y * width};
    out.corners[2] = {start.last.x + start.across.x * width, start.last.y + start.across.y * width};
  }
  if (reversed) {
    std::swap(out.corners[0], out.corners[3]);
    std::swap(out.corners[1], out.corners[2]);
  }
}

// The grid of a compact symbol whose indicator no line read: rows from the clusters the lines
// read in turn along the edge (each row's cluster is the next), columns from how far the lines
// read; the error-correction level stays unknown (-1).
bool GridWithoutIndicator(const TEdge& start, const std::vector<TLineResult>& results,
                          TSymbolReading& out) {
  // Lines in a row: from the first line to the last of one cluster.
  struct TRun { int cluster, first, last; };
  std::vector<TRun> runs;
  std::vector<int> lastColumns;
  for (int i = 0; i < static_cast<int>(results.size()); ++i) {
    int counts[3] = {0, 0, 0}, total = 0, lastColumn = 0;
    for (const TRead& r : results[i].reads)
      if (!r.fromRight && r.column >= 1) ++counts[r.codeword.cluster], ++total, lastColumn = std::max(lastColumn, r.column);
    const int c = static_cast<int>(std::max_element(counts, counts + 3) - counts);
    // Lines across two rows read both clusters.
    if (counts[c] < 2 || 3 * counts[c] < 2 * total) continue;
    lastColumns.push_back(lastColumn);
    if (!runs.empty() && runs.back().cluster == c) runs.back().last = i;
    else runs.push_back({c, i, i});
  }
  // A single stray line between lines of one row.
  for (size_t k = 1; k + 1 < runs.size();)
    if (runs[k].first == runs[k].last && runs[k - 1].cluster == runs[k + 1].cluster) {
      runs[k - 1].last = runs[k + 1].last;
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k), runs.begin() + static_cast<std::ptrdiff_t>(k) + 2);
    } else {
      ++k;
    }
  const int rows = static_cast<int>(runs.size());
  if (rows < 3 || rows > 90 || lastColumns.empty()) return false;
  // Every row the next cluster, one way; the first row's cluster is 0.
  const int step = (runs[1].cluster - runs[0].cluster + 3) % 3;
  if (step == 0) return false;
  for (int k = 1; k < rows; ++k)
    if ((runs[k].cluster - runs[k - 1].cluster + 3) % 3 != step) return false;
  const bool reversed = step == 2;
  if (runs[0].cluster != (reversed ? (rows - 1) % 3 : 0)) return false;
  std::nth_element(lastColumns.begin(), lastColumns.begin() + lastColumns.size() / 2, lastColumns.end());
  const int columns = lastColumns[lastColumns.size() / 2];
  if (columns < 1 || columns > 30 || rows * columns > 928) return false;
  TVotes cells;
  for (int k = 0; k < rows; ++k) {
    const int row = reversed ? rows - 1 - k : k;
    for (int i = runs[k].first; i <= runs[k].last; ++i)
      for (const TRead& r : results[i].reads)
        if (!r.fromRight && r.column >= 1 && r.column <= columns && r.codeword.cluster == row % 3)
          cells.Add(row * columns + r.column - 1, r.codeword.value);
  }
  out.rows = rows;
  out.columns = columns;
  out.ecLevel = -1;
  out.compact = true;
  out.codewords.assign(rows * columns, -1);
  for (int i = 0; i < rows * columns; ++i) out.codewords[i] = cells.Best(i);
  SetCorners(start, nullptr, reversed, out);
  return true;
}

// The symbol's grid from the lines between (or away from) the edges.
bool ReadSymbol(const TBitMatrix& image, TGreyLines& grey, const TEdge& start, const TEdge* stop,
                TSymbolReading& out) {
  const float module = start.module;
  const float edgeLength = std::hypot(start.last.x - start.first.x, start.last.y - start.first.y);
  const int lines = std::max(8, static_cast<int>(edgeLength / std::max(1.0f, 0.5f * module)));
  const float reach = 17 * module * 33;
  std::vector<TLineResult> results;
  TLineRuns runs;
  for (int i = -2; i <= lines + 2; ++i) {
    const float t = static_cast<float>(i) / lines;
    const TPoint a{start.first.x + t * (start.last.x - start.first.x),
                   start.first.y + t * (start.last.y - start.first.y)};
    TPoint b;
    if (stop != nullptr) {
      b = {stop->first.x + t * (stop->last.x - stop->first.x),
           stop->first.y + t * (stop->last.y - stop->first.y)};
    } else {
      b = {a.x + start.across.x * reach, a.y + start.across.y * reach};
    }
    // An edge that is no symbol's reads nothing: give up on it early.
    if (i == std::max(8, lines / 4) && results.size() < 2) return false;
    // Sampled a little beyond both edges, which the fit places to a fraction of a pixel.
    const float dx = b.x - a.x, dy = b.y - a.y, dl = std::hypot(dx, dy);
    if (dl <= 0) continue;
    const float margin = 2 * module;
    const TPoint from{a.x - dx / dl * margin, a.y - dy / dl * margin};
    const TPoint to{b.x + dx / dl * margin, b.y + dy / dl * margin};
    SampleLine(image, from, to, runs);
    TLineResult line{t, -1, {}};
    ReadLine(runs, module, stop != nullptr, 32, line.reads);
    if (grey.Sample(from, to, module, runs)) ReadLine(runs, module, stop != nullptr, 32, line.reads);
    if (!line.reads.empty()) results.push_back(std::move(line));
  }
  // Left indicator: rows/3, ec*3 + rows%3, columns; the right one rotates them.
  auto kindOf = [](const TRead& r) { return r.fromRight ? (r.codeword.cluster + 2) % 3 : r.codeword.cluster; };
  enum { kRowsDiv3, kRowsMod3, kEc, kColumns };
  TVotes meta;
  for (const TLineResult& line : results)
    for (const TRead& r : line.reads) {
      if (r.column != 0 || r.codeword.value >= 900) continue;
      const int low = r.codeword.value % 30;
      const int kind = kindOf(r);
      if (kind == 0) meta.Add(kRowsDiv3, low);
      if (kind == 1) {
        meta.Add(kEc, low / 3);
        meta.Add(kRowsMod3, low % 3);
      }
      if (kind == 2) meta.Add(kColumns, low);
    }
  const int rowsDiv3 = meta.Best(kRowsDiv3), rowsMod3 = meta.Best(kRowsMod3);
  const int ec = meta.Best(kEc), columnsLess1 = meta.Best(kColumns);
  if (rowsDiv3 < 0 || rowsMod3 < 0 || ec < 0 || columnsLess1 < 0)
    return stop == nullptr && GridWithoutIndicator(start, results, out);
  const int rows = 3 * rowsDiv3 + rowsMod3 + 1;
  const int columns = columnsLess1 + 1;
  if (rows < 3 || rows > 90 || columns * rows > 928) return false;

  // A line's row from the indicators it read that agree with the symbol's own values; a line
  // crossing two rows, or glare, may give another row's, or a wrong one.
  std::vector<int> known;
  for (size_t i = 0; i < results.size(); ++i) {
    TLineResult& line = results[i];
    for (const TRead& r : line.reads) {
      if (r.column != 0 || r.codeword.value >= 900) continue;
      const int kind = kindOf(r);
      const int expected = kind == 0 ? rowsDiv3 : kind == 1 ? 3 * ec + rowsMod3 : columnsLess1;
      const int row = 3 * (r.codeword.value / 30) + r.codeword.cluster;
      if (r.codeword.value % 30 != expected || row >= rows) continue;
      line.row = line.row < 0 || line.row == row ? row : rows;
    }
    if (line.row == rows) line.row = -1;
    if (line.row >= 0) known.push_back(static_cast<int>(i));
  }
  if (known.empty()) return false;
  // Rows against t along the edges, least squares; lines far off it are dropped and it is fitted
  // again.
  double slope = 0;
  for (int pass = 0; pass < 2 && known.size() >= 2; ++pass) {
    double st = 0, sr = 0, stt = 0, str = 0;
    for (int i : known) {
      const double t = results[i].t, r = results[i].row;
      st += t, sr += r, stt += t * t, str += t * r;
    }
    const double n = static_cast<double>(known.size()), d = n * stt - st * st;
    if (d <= 1e-12) break;
    slope = (n * str - st * sr) / d;
    const double intercept = (sr - slope * st) / n;
    if (pass == 1) break;
    std::vector<int> kept;
    for (int i : known)
      if (std::abs(results[i].row - (intercept + slope * results[i].t)) <= 1.5) kept.push_back(i);
      else results[i].row = -1;
    if (kept.empty()) return false;
    known = std::move(kept);
  }
  TVotes cells;
  bool rightIndicator = false;
  size_t k = 0;  // known[k] is the last line with a row at or before i
  for (size_t i = 0; i < results.size(); ++i) {
    while (k + 1 < known.size() && known[k + 1] <= static_cast<int>(i)) ++k;
    // Lines without a row of their own are placed between the nearest lines with one.
    const TLineResult& before = results[known[k]];
    double row = before.row + slope * (results[i].t - before.t);
    if (known[k] < static_cast<int>(i) && k + 1 < known.size()) {
      const TLineResult& after = results[known[k + 1]];
      row = before.row + (after.row - before.row) * (results[i].t - before.t) / (after.t - before.t);
    }
    if (results[i].row >= 0) row = results[i].row;
    for (const TRead& r : results[i].reads) {
      // The row of the read's cluster nearest the line's.
      const int c = r.codeword.cluster;
      const int cellRow = c + 3 * static_cast<int>(std::lround((row - c) / 3));
      if (cellRow < 0 || cellRow >= rows) continue;
      const int column = r.fromRight ? columns + 1 - r.column : r.column;
      if (r.fromRight && r.column == 0) rightIndicator = true;
      if (column < 1 || column > columns) continue;
      cells.Add(cellRow * columns + column - 1, r.codeword.value);
    }
  }
  out.rows = rows;
  out.columns = columns;
  out.ecLevel = ec;
  out.compact = !rightIndicator;
  out.codewords.assign(rows * columns, -1);
  for (int i = 0; i < rows * columns; ++i) out.codewords[i] = cells.Best(i);
  // The first row at the top: lines later along the edges must read later rows.
  double covariance = 0, tMean = 0, rowMean = 0;
  for (int i : known) tMean += results[i].t, rowMean += results[i].row;
  tMean /= known.size();
  rowMean /= known.size();
  for (int i : known) covariance += (results[i].t - tMean) * (results[i].row - rowMean);
  SetCorners(start, stop, covariance < 0, out);
  return true;
}

}  // namespace

std::vector<TSymbolReading> DetectPDF417(const TBitMatrix& image, const TLuminanceSource* grey,
                                         int maxSymbols, bool everyAngle) {
  TGreyLines greyLines(grey, image.width(), image.height());
  const std::vector<TChain> chains = FindLineChains(image, everyAngle ? kFamilies : 2, kMaxGap, kMinHits, HitsOnLine);
  std::vector<TEdge> starts, stops;
  for (const auto& c : chains) (c.start ? starts : stops).push_back(Traced(image, greyLines, FitEdge(c), c.start));
  auto longer = [](const TEdge& a, const TEdge& b) { return a.chain->hits.size() > b.chain->hits.size(); };
  std::sort(starts.begin(), starts.end(), longer);
  // Edges cut by lost rows, joined: tried after the parts, so that symbols stacked one above
  // the other are read apart.
  std::vector<TEdge> joinedStarts = JoinedCollinear(starts), joinedStops = JoinedCollinear(stops);
  std::vector<TSymbolReading> found;
  auto seen = [&](TPoint p, float margin) {
    for (const auto& f : found)
      if (Inside(f.corners, p, margin)) return true;
    return false;
  };
  // A reading counts once its codewords decode; one without its level, at the lowest that does.
  auto attempt = [&](const TEdge& s, const TEdge* stop) {
    TSymbolReading reading;
    if (!ReadSymbol(image, greyLines, s, stop, reading)) return false;
    const int last = reading.ecLevel < 0 ? 8 : reading.ecLevel;
    int level = std::max(0, reading.ecLevel);
    while (level <= last && !DecodePDF417(reading.codewords, level, nullptr)) ++level;
    if (level > last) return false;
    reading.ecLevel = level;
    // Corners projected from a lone start edge may fall beyond a cut-off image.
    for (TPoint& c : reading.corners) {
      c.x = std::clamp(c.x, 0.0f, static_cast<float>(image.width()));
      c.y = std::clamp(c.y, 0.0f, static_cast<float>(image.height()));
    }
    found.push_back(std::move(reading));
    return true;
  };
  // With its partner first, then both stretched over the rows either covers (one lost its ends
  // to glare or damage), then the start edge alone.
  auto read = [&](const TEdge& s, std::vector<TEdge>& facing) {
    if (const TEdge* partner = FacingEdge(s, facing, 17)) {
      if (attempt(s, partner)) return;
      TEdge a = s, b = *partner;
      if (SpannedTogether(a, b) && attempt(a, &b)) return;
    }
    attempt(s, nullptr);
  };
  for (const TEdge& s : starts) {
    if (static_cast<int>(found.size()) >= maxSymbols) break;
    // Another edge of a symbol already read (its other half past a gap, or another family's).
    if (!seen({(s.first.x + s.last.x) / 2, (s.first.y + s.last.y) / 2}, s.module * 3)) read(s, stops);
  }
  for (const TEdge& s : joinedStarts) {
    if (static_cast<int>(found.size()) >= maxSymbols) break;
    // Parts read already: the symbol, or symbols stacked.
    if (seen(s.first, s.module * 3) || seen(s.last, s.module * 3)) continue;
    // Lines run between the same fractions of both edges: a stop edge as long, joined or whole.
    std::vector<TEdge> facing = joinedStops;
    const float length = std::hypot(s.last.x - s.first.x, s.last.y - s.first.y);
    for (const TEdge& e : stops)
      if (std::hypot(e.last.x - e.first.x, e.last.y - e.first.y) > 0.8f * length) facing.push_back(e);
    read(s, facing);
  }
  return found;
}

}  // namespace quillon::pdf417
