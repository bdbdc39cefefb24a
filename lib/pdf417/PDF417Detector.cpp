#include "pdf417/PDF417Detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "pdf417/PDF417Codewords.h"

namespace quillon::pdf417 {
namespace {

constexpr int kScanStep = 2;  // every second row and column is searched for edge patterns

// Scan lines come in four families: rows, columns and the two diagonals, so that one of them
// runs within 23 degrees of a symbol's rows whatever its angle. A point on line k of a family
// is given by its `along` coordinate (x, or y for columns).
constexpr int kFamilies = 4;

TPoint ImagePoint(int family, float along, float line) {
  switch (family) {
    case 0: return {along, line};
    case 1: return {line, along};
    case 2: return {along, along + line};
    default: return {along, line - along};
  }
}

// Pixels per unit of `along`.
float AlongScale(int family) { return family >= 2 ? 1.41421356f : 1.0f; }

// A start or stop pattern met on one scan line.
struct THit {
  float line;
  float inner;   // along the line: the pattern's edge next to the data
  float module;  // in units of along
};

// Hits of one kind seen along one edge of a symbol.
struct TChain {
  int family;
  bool start;
  int dir;  // +1 when the data lie at larger coordinates along the line than the edge
  std::vector<THit> hits;
};

// A fitted edge: image points at its first and last hit, the module size, and the unit vector
// across it into the data.
struct TEdge {
  TPoint first, last;
  float module = 0;
  TPoint across;
  const TChain* chain = nullptr;
};

constexpr std::array<int, 8> kStart = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr std::array<int, 9> kStop = {7, 1, 1, 3, 1, 1, 1, 2, 1};

template <size_t N>
bool Matches(const int* runs, const std::array<int, N>& expected, bool reversed, float& module) {
  int total = 0;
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

// Runs of line k of a family: lengths, the first run's colour and its along coordinate.
void LineRuns(const TBitMatrix& image, int family, int k, std::vector<int>& runs, bool& firstDark,
              int& first) {
  runs.clear();
  const int w = image.width(), h = image.height();
  int a0 = 0, a1 = 0;  // along range, inclusive
  switch (family) {
    case 0: a1 = w - 1; break;
    case 1: a1 = h - 1; break;
    case 2: a0 = std::max(0, -k); a1 = std::min(w, h - k) - 1; break;
    default: a0 = std::max(0, k - h + 1); a1 = std::min(w - 1, k); break;
  }
  first = a0;
  bool colour = false;
  for (int a = a0; a <= a1; ++a) {
    bool dark;
    switch (family) {
      case 0: dark = image.GetBit(a, k); break;
      case 1: dark = image.GetBit(k, a); break;
      case 2: dark = image.GetBit(a, a + k); break;
      default: dark = image.GetBit(a, k - a); break;
    }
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

void FindHits(const TBitMatrix& image, int family, std::vector<TChain>& chains) {
  const int w = image.width(), h = image.height();
  const int k0 = family == 2 ? 1 - w : 0;
  const int k1 = family == 0 ? h : family == 1 ? w : family == 2 ? h : w + h - 1;
  std::vector<int> runs;
  for (int line = k0; line < k1; line += kScanStep) {
    bool firstDark = false;
    int at = 0;
    LineRuns(image, family, line, runs, firstDark, at);
    for (size_t k = 0; k < runs.size(); at += runs[k], ++k) {
      const bool dark = ((k % 2 == 0) == firstDark);
      float module = 0;
      struct TFound { bool start; int dir; float inner; };
      TFound found{};
      bool hit = false;
      if (dark && k + 8 <= runs.size() && Matches(&runs[k], kStart, false, module)) {
        int end = at;
        for (int i = 0; i < 8; ++i) end += runs[k + i];
        found = {true, +1, static_cast<float>(end)};
        hit = true;
      } else if (!dark && k + 8 <= runs.size() && Matches(&runs[k], kStart, true, module)) {
        found = {true, -1, static_cast<float>(at)};
        hit = true;
      } else if (dark && k + 9 <= runs.size() && Matches(&runs[k], kStop, false, module)) {
        found = {false, -1, static_cast<float>(at)};
        hit = true;
      } else if (dark && k + 9 <= runs.size() && Matches(&runs[k], kStop, true, module)) {
        int end = at;
        for (int i = 0; i < 9; ++i) end += runs[k + i];
        found = {false, +1, static_cast<float>(end)};
        hit = true;
      }
      if (!hit) continue;
      const THit h{static_cast<float>(line), found.inner, module};
      TChain* best = nullptr;
      for (auto& c : chains) {
        if (c.family != family || c.start != found.start || c.dir != found.dir) continue;
        const THit& last = c.hits.back();
        if (line - last.line > 3 * kScanStep + 2 * last.module) continue;
        float predicted = last.inner;
        if (c.hits.size() >= 2) {
          const THit& before = c.hits[c.hits.size() - 2];
          predicted += (last.inner - before.inner) / (last.line - before.line) * (line - last.line);
        }
        if (std::abs(predicted - h.inner) <= 1.5f * last.module + 1.5f) {
          best = &c;
          break;
        }
      }
      if (best != nullptr)
        best->hits.push_back(h);
      else
        chains.push_back(TChain{family, found.start, found.dir, {h}});
    }
  }
}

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
  if (across.x * dataSide.x + across.y * dataSide.y < 0) across = {dy, -dx};
  e.across = across;
  return e;
}

// Boundaries of the runs sampled along a line from a to b: positions in pixels from a and
// whether the first run is dark.
struct TLineRuns {
  std::vector<float> edges;  // edges[0] = 0, edges.back() = length
  bool firstDark = false;
  bool Dark(size_t run) const { return (run % 2 == 0) == firstDark; }
};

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

// The run whose dark start lies nearest to position, or -1.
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

TCodeword ReadAt(const TLineRuns& runs, int r, float expected, float& width) {
  if (r < 0 || r + 8 >= static_cast<int>(runs.edges.size())) return {};
  float widths[8];
  for (int i = 0; i < 8; ++i) widths[i] = runs.edges[r + i + 1] - runs.edges[r + i];
  width = runs.edges[r + 8] - runs.edges[r];
  if (width < 0.75f * expected || width > 1.3f * expected) return {};
  return CodewordOfPattern(PatternOfWidths(widths));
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
  const float total = runs.edges.back();
  float expected = 17 * module;
  int r = DarkStartNear(runs, 0, 2 * module + 1);
  int failures = 0;
  for (int column = 0; column < maxColumns && r >= 0; ++column) {
    float width = 0;
    const TCodeword cw = ReadAt(runs, r, expected, width);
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
    const TCodeword cw = ReadAt(runs, r - 8, expected, width);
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

// Votes of scan lines for a value under each key.
class TVotes {
 public:
  void Add(int key, int value) {
    auto& list = map_[key];
    for (auto& [v, n] : list)
      if (v == value) {
        ++n;
        return;
      }
    list.push_back({value, 1});
  }
  // The value with most votes for key; -1 when it has none.
  int Best(int key) const {
    auto it = map_.find(key);
    if (it == map_.end()) return -1;
    int best = -1, bestCount = 0;
    for (auto& [v, n] : it->second)
      if (n > bestCount) {
        best = v;
        bestCount = n;
      }
    return best;
  }

 private:
  std::map<int, std::vector<std::pair<int, int>>> map_;
};

// The symbol's grid from the lines between (or away from) the edges.
bool ReadSymbol(const TBitMatrix& image, const TEdge& start, const TEdge* stop,
                TSymbolReading& out) {
  const float module = start.module;
  const float edgeLength = std::hypot(start.last.x - start.first.x, start.last.y - start.first.y);
  const int lines = std::max(8, static_cast<int>(edgeLength / std::max(1.0f, 0.5f * module)));
  const float reach = 17 * module * 33;
  std::vector<TLineResult> results;
  TLineRuns runs;
  enum { kRowsDiv3, kRowsMod3, kEc, kColumns };
  TVotes meta;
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
    SampleLine(image, a, b, runs);
    TLineResult line{t, -1, {}};
    ReadLine(runs, module, stop != nullptr, 32, line.reads);
    for (const TRead& r : line.reads) {
      if (r.column != 0) continue;
      const int v = r.codeword.value;
      if (v >= 900) continue;
      const int c = r.codeword.cluster;
      const int row = 3 * (v / 30) + c;
      const int low = v % 30;
      // Left indicator: rows/3, ec*3 + rows%3, columns; the right one rotates them.
      const int kind = r.fromRight ? (c + 2) % 3 : c;
      if (kind == 0) meta.Add(kRowsDiv3, low);
      if (kind == 1) {
        meta.Add(kEc, low / 3);
        meta.Add(kRowsMod3, low % 3);
      }
      if (kind == 2) meta.Add(kColumns, low);
      line.row = row;
    }
    if (!line.reads.empty()) results.push_back(std::move(line));
  }
  const int rowsDiv3 = meta.Best(kRowsDiv3), rowsMod3 = meta.Best(kRowsMod3);
  const int ec = meta.Best(kEc), columnsLess1 = meta.Best(kColumns);
  if (rowsDiv3 < 0 || rowsMod3 < 0 || ec < 0 || columnsLess1 < 0) return false;
  const int rows = 3 * rowsDiv3 + rowsMod3 + 1;
  const int columns = columnsLess1 + 1;
  if (rows < 3 || rows > 90 || columns * rows > 928) return false;

  // Lines without an indicator take the row of the nearest line with one.
  std::vector<int> known;
  for (size_t i = 0; i < results.size(); ++i)
    if (results[i].row >= 0 && results[i].row < rows) known.push_back(static_cast<int>(i));
  if (known.empty()) return false;
  TVotes cells;
  bool rightIndicator = false;
  size_t k = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    while (k + 1 < known.size() && std::abs(known[k + 1] - int(i)) <= std::abs(known[k] - int(i))) ++k;
    int lineRow = results[i].row >= 0 && results[i].row < rows ? results[i].row : results[known[k]].row;
    for (const TRead& r : results[i].reads) {
      const int c = r.codeword.cluster;
      int row = -1;
      for (int d : {0, -1, 1})
        if (lineRow + d >= 0 && lineRow + d < rows && (lineRow + d) % 3 == c) row = lineRow + d;
      if (row < 0) continue;
      const int column = r.fromRight ? columns + 1 - r.column : r.column;
      if (r.fromRight && r.column == 0) rightIndicator = true;
      if (column < 1 || column > columns) continue;
      cells.Add(row * columns + column - 1, r.codeword.value);
    }
  }
  out.rows = rows;
  out.columns = columns;
  out.ecLevel = ec;
  out.compact = !rightIndicator;
  out.codewords.assign(rows * columns, -1);
  for (int i = 0; i < rows * columns; ++i) out.codewords[i] = cells.Best(i);
  out.corners[0] = start.first;
  out.corners[3] = start.last;
  if (stop != nullptr) {
    out.corners[1] = stop->first;
    out.corners[2] = stop->last;
  } else {
    const float width = 17 * module * (columns + 1);
    out.corners[1] = {start.first.x + start.across.x * width, start.first.y + start.across.y * width};
    out.corners[2] = {start.last.x + start.across.x * width, start.last.y + start.across.y * width};
  }
  return true;
}

}  // namespace

std::vector<TSymbolReading> DetectPDF417(const TBitMatrix& image, int maxSymbols) {
  std::vector<TChain> chains;
  for (int family = 0; family < kFamilies; ++family) FindHits(image, family, chains);
  std::vector<TEdge> starts, stops;
  for (const auto& c : chains) {
    if (c.hits.size() < 3) continue;
    (c.start ? starts : stops).push_back(FitEdge(c));
  }
  auto longer = [](const TEdge& a, const TEdge& b) { return a.chain->hits.size() > b.chain->hits.size(); };
  std::sort(starts.begin(), starts.end(), longer);
  std::vector<TSymbolReading> found;
  for (const TEdge& s : starts) {
    if (static_cast<int>(found.size()) >= maxSymbols) break;
    // The stop edge facing it across the data, covering most of the same lines.
    const TEdge* partner = nullptr;
    float bestDistance = 1e9f;
    for (const TEdge& e : stops) {
      if (e.chain->family != s.chain->family || e.chain->dir != -s.chain->dir) continue;
      const float l0 = std::max(s.chain->hits.front().line, e.chain->hits.front().line);
      const float l1 = std::min(s.chain->hits.back().line, e.chain->hits.back().line);
      const float shorter = std::min(s.chain->hits.back().line - s.chain->hits.front().line,
                                     e.chain->hits.back().line - e.chain->hits.front().line);
      if (l1 - l0 < 0.5f * shorter) continue;
      if (e.module > 1.6f * s.module || s.module > 1.6f * e.module) continue;
      const TPoint d{e.first.x - s.first.x, e.first.y - s.first.y};
      const float distance = d.x * s.across.x + d.y * s.across.y;
      if (distance < 17 * s.module || distance > bestDistance) continue;
      bestDistance = distance;
      partner = &e;
    }
    TSymbolReading reading;
    if (ReadSymbol(image, s, partner, reading) ||
        (partner != nullptr && ReadSymbol(image, s, nullptr, reading)))
      found.push_back(std::move(reading));
  }
  return found;
}

}  // namespace quillon::pdf417

