#include "pdf417/MicroPDF417Detector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pdf417/LineVotes.h"
#include "pdf417/PDF417Codewords.h"
#include "pdf417/PDF417Edges.h"
#include "pdf417/PDF417Tables.h"

namespace quillon::pdf417 {
namespace {

// A chain of hits ends after a gap of this many modules (two rows lost)...
constexpr float kMaxGap = 4;
// ...and makes an edge with this many hits.
constexpr size_t kMinHits = 3;

// The elements of a row in reading order, by data columns: the left, centre and right row
// address patterns (L, C, R: 10 modules, R with a 1-module termination bar) and the data
// codewords (D, 17 modules).
constexpr const char* kLayouts[5] = {"", "LDR", "LDDR", "LDCDDR", "LDDCDDR"};

float RowModules(int columns) {
  float modules = 1;
  for (const char* e = kLayouts[columns]; *e != 0; ++e) modules += *e == 'D' ? 17 : 10;
  return modules;
}

// Run lengths from p in reading order, forwards (stride 1) or backwards (stride -1).
struct TWindow {
  const int* p;
  int stride;
  int operator[](int i) const { return p[i * stride]; }
};

// Whether the window's n runs differ as modules of 1 to 6 do: regular stripes (a screen's
// moire, a texture) have runs all alike.
bool Varied(TWindow w, int from, int n) {
  int lo = w[from], hi = w[from];
  for (int i = from + 1; i < from + n; ++i) lo = std::min(lo, w[i]), hi = std::max(hi, w[i]);
  return 5 * hi >= 8 * lo;
}

// The pattern (bar first, as PatternOfModules) of count runs w[from + step * i] adding up to
// sum, each rounded to whole modules of target / sum; 0 unless they add up to target with
// none above maxModules. Integers only: edge hits try it on every candidate window.
uint32_t RoundedPattern(TWindow w, int from, int step, int count, int sum, int target, int maxModules) {
  uint32_t bits = 0;
  int total = 0;
  for (int i = 0; i < count; ++i) {
    const int modules = (2 * target * w[from + step * i] + sum) / (2 * sum);
    if (modules < 1 || modules > maxModules) return 0;
    total += modules;
    bits = (bits << modules) | (i % 2 == 0 ? (1u << modules) - 1 : 0u);
  }
  return total == target ? bits : 0;
}

// Whether the window begins with a left row address pattern and the codeword after it, the
// codeword in the cluster the address gives its row; module size and address out. s6 and s8
// are the sums of the pattern's 6 runs and the codeword's 8.
bool LeftAt(TWindow w, int s6, int s8, float& module, int& address) {
  // 10 modules to 17, give or take a quarter; the first bar is 2 to 4 modules.
  if (68 * s6 < 30 * s8 || 51 * s6 > 40 * s8) return false;
  if (270 * w[0] < 13 * (s6 + s8) || !Varied(w, 0, 14)) return false;
  address = SideRowAddress(RoundedPattern(w, 0, 1, 6, s6, 10, 4));
  if (address < 0) return false;
  // Left addresses never wrap within a symbol, so the first row's cluster follows them.
  const TCodeword c = CodewordOfPattern(RoundedPattern(w, 6, 1, 8, s8, 17, 6));
  if (c.value < 0 || c.cluster != address % 3) return false;
  module = static_cast<float>(s6 + s8) / 27;
  return true;
}

// Whether the window begins, from outside, with the termination bar, a right row address
// pattern and a codeword, all read backwards; s6 and s8 the sums of runs 1-6 and 7-14.
bool RightAt(TWindow w, int s6, int s8, float& module, int& address) {
  if (68 * s6 < 30 * s8 || 51 * s6 > 40 * s8) return false;
  if (10 * 27 * w[0] < 4 * (s6 + s8) || 27 * w[0] > 2 * (s6 + s8) || !Varied(w, 1, 14)) return false;
  address = SideRowAddress(RoundedPattern(w, 6, -1, 6, s6, 10, 4));
  if (address < 0 || CodewordOfPattern(RoundedPattern(w, 14, -1, 8, s8, 17, 6)).value < 0) return false;
  module = static_cast<float>(w[0] + s6 + s8) / 28;
  return true;
}

// A left row address pattern alone from w[0] beside its quiet zone of `quiet` pixels, s6 the
// sum of its 6 runs: for lines up to some 8 degrees off the rows, which stay in one row along
// its 10 modules but not along the 27 with the codeword after it.
bool LeftAloneAt(TWindow w, int s6, int quiet, float& module, int& address) {
  if (50 * quiet < 4 * s6 || 100 * w[0] < 14 * s6 || 100 * w[0] > 45 * s6 || !Varied(w, 0, 6)) return false;
  address = SideRowAddress(RoundedPattern(w, 0, 1, 6, s6, 10, 4));
  module = static_cast<float>(s6) / 10;
  return address >= 0;
}

// Left and right edge patterns on one line's runs, either way; the runs' running sums make
// each window's test a few operations until its widths fit.
struct TLineHits {
  std::vector<int> sums;  // sums[k]: runs before k

  void operator()(const std::vector<int>& runs, bool firstDark, int at, float line,
                  std::vector<TFound>& found) {
    const int n = static_cast<int>(runs.size());
    sums.resize(n + 1);
    sums[0] = 0;
    for (int k = 0; k < n; ++k) sums[k + 1] = sums[k] + runs[k];
    auto sum = [&](int from, int to) { return sums[to] - sums[from]; };  // runs from .. to-1
    float module = 0;
    int address = -1;
    // The light run before and after run k; beyond the line's ends counts as quiet.
    auto before = [&](int k) { return k > 0 ? runs[k - 1] : sums[n]; };
    auto after = [&](int k) { return k + 1 < n ? runs[k + 1] : sums[n]; };
    for (int k = firstDark ? 0 : 1; k < n; k += 2) {
      const float begin = static_cast<float>(at + sums[k]), end = static_cast<float>(at + sums[k + 1]);
      if (k + 14 <= n && LeftAt({&runs[k], 1}, sum(k, k + 6), sum(k + 6, k + 14), module, address))
        found.push_back({line, true, +1, begin, module, address});
      else if (k + 6 < n && LeftAloneAt({&runs[k], 1}, sum(k, k + 6), before(k), module, address))
        found.push_back({line, true, +1, begin, module, address, true});
      if (k >= 13 && LeftAt({&runs[k], -1}, sum(k - 5, k + 1), sum(k - 13, k - 5), module, address))
        found.push_back({line, true, -1, end, module, address});
      else if (k >= 6 && LeftAloneAt({&runs[k], -1}, sum(k - 5, k + 1), after(k), module, address))
        found.push_back({line, true, -1, end, module, address, true});
      if (k + 15 <= n && RightAt({&runs[k], 1}, sum(k + 1, k + 7), sum(k + 7, k + 15), module, address))
        found.push_back({line, false, +1, begin, module, address});
      if (k >= 14 && RightAt({&runs[k], -1}, sum(k - 6, k), sum(k - 14, k - 6), module, address))
        found.push_back({line, false, -1, end, module, address});
    }
  }
};

// What one line across the symbol read of a row laid out for some number of columns.
struct TRowRead {
  int left = -1, centre = -1, right = -1;  // row addresses; -1 unread
  std::array<TCodeword, 4> data{};
  TPoint leftPoint, rightPoint;  // the row's outer ends where L and R were read
  int score = 0;                 // elements read
};

// Reads the elements of `columns`' layout along the line's runs, the first dark run near
// begin; an element that does not read is stepped over by its width.
TRowRead ReadRow(const TLineRuns& runs, float begin, float module, int columns) {
  TRowRead row;
  float m = module, expected = begin;
  const int last = static_cast<int>(runs.edges.size()) - 1;
  int column = 0;
  for (const char* e = kLayouts[columns]; *e != 0; ++e) {
    const bool data = *e == 'D';
    const float width = (data ? 17 : 10) * m;
    const int r = DarkStartNear(runs, expected, 0.25f * width + 1);
    bool read = false;
    if (r >= 0 && data) {
      float span = 0;
      const TCodeword cw = CodewordAt(runs, r, width, span);
      if (cw.value >= 0) {
        row.data[column] = cw;
        expected = runs.edges[r + 8];
        m = span / 17;
        read = true;
      }
    } else if (r >= 0 && r + 6 <= last) {
      const float span = runs.edges[r + 6] - runs.edges[r];
      if (span > 0.7f * width && span < 1.4f * width) {
        float widths[6];
        for (int i = 0; i < 6; ++i) widths[i] = runs.edges[r + i + 1] - runs.edges[r + i];
        const uint32_t pattern = PatternOfWidths(widths, 6, 10, 5);
        const int address = *e == 'C' ? CentreRowAddress(pattern) : SideRowAddress(pattern);
        // The termination bar after the right pattern: one module, then the quiet zone.
        const bool ends = *e != 'R' || (r + 7 <= last && runs.edges[r + 7] - runs.edges[r + 6] < 2.2f * m);
        if (address >= 0 && ends) {
          (*e == 'L' ? row.left : *e == 'C' ? row.centre : row.right) = address;
          expected = runs.edges[r + 6];
          m = span / 10;
          read = true;
          if (*e == 'R') expected = runs.edges[r + 7];
        }
      }
    }
    if (data) ++column;
    if (read) {
      ++row.score;
    } else {
      expected = (r >= 0 ? runs.edges[r] : expected) + width;
    }
  }
  return row;
}

// One line's reads under every layout, and where it runs.
struct TLine {
  TPoint from, direction;  // unit direction, from the sampled line's start
  float begin = 0;         // the left edge's distance from `from`
  std::array<TRowRead, 5> reads;
  int row = -1;            // once the size is known
};

TPoint At(TPoint a, TPoint d, float s) { return {a.x + d.x * s, a.y + d.y * s}; }

// The line from a to b (its left and right ends), sampled beyond both by margin: from the
// greyscale when grey is given, otherwise from the matrix.
TLine ReadLineAcross(const TBitMatrix& image, TGreyLines* grey, TPoint a, TPoint b, float module,
                     int onlyColumns, TLineRuns& runs) {
  TLine line;
  const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (length <= 0) return line;
  line.direction = {dx / length, dy / length};
  const float margin = 3 * module;
  line.from = At(a, line.direction, -margin);
  line.begin = margin;
  if (grey == nullptr) SampleLine(image, line.from, At(b, line.direction, margin), runs);
  else if (!grey->Sample(line.from, At(b, line.direction, margin), module, runs)) return line;
  if (runs.edges.size() < 16) return line;
  for (int columns = 1; columns <= 4; ++columns) {
    if (onlyColumns != 0 && columns != onlyColumns) continue;
    TRowRead& read = line.reads[columns];
    read = ReadRow(runs, line.begin, module, columns);
    // Where the row's ends lie: the left pattern's first bar, the termination bar's end.
    if (read.left >= 0) {
      const int r = DarkStartNear(runs, line.begin, 2 * module + 1);
      if (r >= 0) read.leftPoint = At(line.from, line.direction, runs.edges[r]);
    }
    if (read.right >= 0) {
      const float end = line.begin + RowModules(columns) * module;
      // The last dark run's end near where the row should end.
      float best = 1e9f, at = end;
      for (size_t k = 1; k < runs.edges.size(); ++k)
        if (runs.Dark(k - 1) && std::abs(runs.edges[k] - end) < best) best = std::abs(runs.edges[k] - end), at = runs.edges[k];
      read.rightPoint = At(line.from, line.direction, at);
    }
  }
  return line;
}

// The row of a line's reads for a size, from its addresses; -1 when none fits.
int RowOf(const TRowRead& read, const TMicroSize& size) {
  if (read.left >= 0 && read.left >= size.leftAddress && read.left < size.leftAddress + size.rows)
    return read.left - size.leftAddress;
  for (auto [address, first] : {std::pair{read.centre, size.centreAddress}, std::pair{read.right, size.rightAddress}}) {
    if (address < 0 || first < 0) continue;
    const int row = (address - first + 52) % 52;
    if (row < size.rows) return row;
  }
  return -1;
}

// How many of the lines' addresses fall among a size's rows, less those that do not.
int SizeScore(const std::vector<TLine>& lines, const TMicroSize& size) {
  int score = 0;
  auto count = [&](int address, int first) {
    if (address < 0 || first < 0) return;
    score += (address - first + 52) % 52 < size.rows ? 1 : -1;
  };
  for (const TLine& line : lines) {
    const TRowRead& read = line.reads[size.columns];
    if (read.left >= 0) score += read.left >= size.leftAddress && read.left < size.leftAddress + size.rows ? 1 : -1;
    count(read.centre, size.centreAddress);
    count(read.right, size.rightAddress);
  }
  return score;
}

// The symbol's codewords of one size from the lines, decoded; lines without an address take
// the row of the nearest that has one, the codeword's cluster settling a row either side.
std::optional<TDecodedSymbol> DecodeLines(std::vector<TLine>& lines, int sizeIndex,
                                          const THintDictionary* hints) {
  const TMicroSize& size = kMicroSizes[sizeIndex];
  const int columns = size.columns;
  std::vector<int> known;
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].row = RowOf(lines[i].reads[columns], size);
    if (lines[i].row >= 0) known.push_back(static_cast<int>(i));
  }
  if (known.empty()) return std::nullopt;
  TVotes cells;
  size_t k = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    while (k + 1 < known.size() && std::abs(known[k + 1] - int(i)) <= std::abs(known[k] - int(i))) ++k;
    const int lineRow = lines[i].row >= 0 ? lines[i].row : lines[known[k]].row;
    for (int c = 0; c < columns; ++c) {
      const TCodeword& cw = lines[i].reads[columns].data[c];
      if (cw.value < 0) continue;
      for (int d : {0, -1, 1}) {
        const int row = lineRow + d;
        if (row >= 0 && row < size.rows && (size.firstCluster + row) % 3 == cw.cluster) {
          cells.Add(row * columns + c, cw.value);
          break;
        }
      }
    }
  }
  std::vector<int> codewords(size.rows * columns);
  for (int i = 0; i < size.rows * columns; ++i) codewords[i] = cells.Best(i);
  // The size may be a wrong guess: decoding keeps error-correction codewords unused to check.
  return DecodeMicroPDF417(std::move(codewords), sizeIndex, hints);
}

// Sizes of the layout the lines read best, those their addresses fit best first.
std::vector<int> CandidateSizes(const std::vector<TLine>& lines) {
  std::array<int, 5> scores{};
  for (const TLine& line : lines)
    for (int c = 1; c <= 4; ++c) scores[c] += line.reads[c].score;
  const int columns = static_cast<int>(std::max_element(scores.begin() + 1, scores.end()) - scores.begin());
  std::vector<std::pair<int, int>> sizes;  // (-score, index)
  for (int i = 0; i < 34; ++i)
    if (kMicroSizes[i].columns == columns) sizes.push_back({-SizeScore(lines, kMicroSizes[i]), i});
  std::sort(sizes.begin(), sizes.end());
  std::vector<int> out;
  for (auto [score, index] : sizes)
    if (-score >= 2) out.push_back(index);
  return out;
}

// A straight fit of points against their rows: p(row) = a + b * row.
struct TRowFit {
  TPoint a, b;
  bool valid = false;
  TPoint At(float row) const { return {a.x + b.x * row, a.y + b.y * row}; }
};

TRowFit FitRows(const std::vector<std::pair<float, TPoint>>& points) {
  TRowFit fit;
  double n = 0, sr = 0, srr = 0, sx = 0, sy = 0, srx = 0, sry = 0;
  float lo = 1e9f, hi = -1e9f;
  for (auto& [row, p] : points) {
    n += 1, sr += row, srr += double(row) * row, sx += p.x, sy += p.y, srx += row * p.x, sry += row * p.y;
    lo = std::min(lo, row), hi = std::max(hi, row);
  }
  const double d = n * srr - sr * sr;
  if (n < 2 || hi - lo < 1 || d <= 0) return fit;
  fit.b = {static_cast<float>((n * srx - sr * sx) / d), static_cast<float>((n * sry - sr * sy) / d)};
  fit.a = {static_cast<float>((sx - fit.b.x * sr) / n), static_cast<float>((sy - fit.b.y * sr) / n)};
  fit.valid = true;
  return fit;
}

// The rows from one row address to another, -26 to 25: right addresses wrap after 52.
int AddressStep(int from, int to) { return ((to - from) % 52 + 52 + 26) % 52 - 26; }

// Whether lines across the side edge e, at right angles to it, read its row address pattern
// and the codeword beside it (for the left side, in the cluster the address gives; the right
// side's are read from the termination bar inwards), one line in eight at least, their
// addresses moving on from row to row more often than they jump: an edge of other bars, which
// lone patterns chain now and then and single lines read by chance, or of stripes, which read
// one pattern on every line, is given up before the whole symbol is sampled.
bool ReadsSideColumn(const TBitMatrix& image, const TEdge& e, bool left, TPoint u, float from,
                     float to, float step, TLineRuns& runs) {
  const float m = e.module;
  const int lines = static_cast<int>((to - from) / step) + 1, needed = std::max(2, lines / 8);
  const int first = left ? 0 : 1;  // the right side's termination bar before its pattern
  int read = 0, previous = -1, previousLine = 0, steps = 0, jumps = 0;
  for (int i = 0; i < lines; ++i) {
    const TPoint a = At(e.first, u, from + i * step);
    SampleLine(image, At(a, e.across, -3 * m), At(a, e.across, 30 * m), runs);
    const int r = DarkStartNear(runs, 3 * m, 2 * m + 1);
    if (r < 0 || r + first + 14 >= static_cast<int>(runs.edges.size())) continue;
    float widths[14];
    for (int k = 0; k < 14; ++k) widths[k] = runs.edges[r + first + k + 1] - runs.edges[r + first + k];
    if (!left) std::reverse(widths, widths + 6), std::reverse(widths + 6, widths + 14);
    const float span = runs.edges[r + first + 6] - runs.edges[r + first];
    if (span < 7 * m || span > 14 * m) continue;
    const int address = SideRowAddress(PatternOfWidths(widths, 6, 10, 5));
    if (address < 0) continue;
    const float codeword = runs.edges[r + first + 14] - runs.edges[r + first + 6];
    if (codeword < 1.2f * span || codeword > 2.2f * span) continue;
    const TCodeword c = CodewordOfPattern(PatternOfWidths(widths + 6));
    if (c.value < 0 || (left && c.cluster != address % 3)) continue;
    ++read;
    if (previous >= 0 && address != previous) {
      // Rows are 2 modules high.
      const int step52 = std::abs(AddressStep(previous, address));
      ++(step52 <= 1 + (i - previousLine) * step / (1.5f * m) ? steps : jumps);
    }
    previous = address;
    previousLine = i;
    if (read >= needed && steps > 0 && steps >= jumps) return true;
  }
  return false;
}

// Reads the symbol whose left edge is `left` (right edge `right` when found): lines across
// at right angles to it first; when they do not decode, lines from row to row between the
// two edges as the addresses place the rows on each (perspective).
bool ReadSymbol(const TBitMatrix& image, TGreyLines& grey, const TEdge& left, const TEdge* right,
                const THintDictionary* hints, TMicroSymbol& out) {
  const float m = left.module;
  const float ex = left.last.x - left.first.x, ey = left.last.y - left.first.y;
  const float length = std::hypot(ex, ey);
  if (length <= 0) return false;
  const TPoint u{ex / length, ey / length};
  const float extra = 4 * m, step = std::max(1.0f, 0.5f * m);
  TLineRuns runs;
  // Edges found by lone address patterns are checked first; those of whole ones are sure enough.
  const auto whole = std::count_if(left.chain->hits.begin(), left.chain->hits.end(),
                                   [](const TFound& h) { return !h.alone; });
  if (whole < 3 && !ReadsSideColumn(image, left, true, u, -extra, length + extra, std::max(1.0f, m), runs))
    return false;
  // Every line is read on the matrix and again on the greyscale, which keeps codewords the
  // matrix loses to glare or to modules under two pixels.
  auto readAcross = [&](TPoint a, TPoint b, int onlyColumns, std::vector<TLine>& to) {
    to.push_back(ReadLineAcross(image, nullptr, a, b, m, onlyColumns, runs));
    if (grey.Available()) to.push_back(ReadLineAcross(image, &grey, a, b, m, onlyColumns, runs));
  };
  std::vector<TLine> lines;
  for (float s = -extra; s <= length + extra; s += step) {
    const TPoint a = At(left.first, u, s);
    readAcross(a, At(a, left.across, 1.2f * RowModules(4) * m), 0, lines);
  }
  const std::vector<int> sizes = CandidateSizes(lines);
  auto decoded = [&](std::vector<TLine>& from, int index) {
    auto symbol = DecodeLines(from, index, hints);
    if (!symbol) return false;
    out.sizeIndex = index;
    out.decoded = std::move(*symbol);
    return true;
  };
  bool read = false;
  for (int index : sizes)
    if ((read = decoded(lines, index))) break;
  // Rows placed on both edges by the addresses read there, lines from row to row.
  for (size_t k = 0; k < sizes.size() && !read; ++k) {
    const TMicroSize& size = kMicroSizes[sizes[k]];
    std::vector<std::pair<float, TPoint>> lefts, rights;
    for (const TLine& line : lines) {
      const TRowRead& r = line.reads[size.columns];
      if (r.left >= size.leftAddress && r.left < size.leftAddress + size.rows)
        lefts.push_back({static_cast<float>(r.left - size.leftAddress), r.leftPoint});
      const int rightRow = r.right >= 0 ? (r.right - size.rightAddress + 52) % 52 : size.rows;
      if (rightRow < size.rows) rights.push_back({static_cast<float>(rightRow), r.rightPoint});
    }
    if (right != nullptr)
      for (const TFound& h : right->chain->hits) {
        const int row = (h.address - size.rightAddress + 52) % 52;
        if (h.address >= 0 && row < size.rows)
          rights.push_back({static_cast<float>(row), ImagePoint(right->chain->family, h.inner, h.line)});
      }
    const TRowFit l = FitRows(lefts), r = FitRows(rights);
    if (!l.valid || !r.valid) continue;
    std::vector<TLine> between;
    for (int row = 0; row < size.rows; ++row)
      for (float f : {-0.25f, 0.0f, 0.25f})
        readAcross(l.At(row + f), r.At(row + f), size.columns, between);
    if ((read = decoded(between, sizes[k]))) lines = std::move(between);
  }
  if (!read) return false;
  // Corners: the outer ends of the first and last rows read.
  const TMicroSize& size = kMicroSizes[out.sizeIndex];
  std::vector<std::pair<float, TPoint>> lefts, rights;
  for (const TLine& line : lines) {
    if (line.row < 0) continue;
    const float row = static_cast<float>(line.row);
    const TPoint a = At(line.from, line.direction, line.begin);
    lefts.push_back({row, a});
    rights.push_back({row, At(a, line.direction, RowModules(size.columns) * m)});
  }
  const TRowFit l = FitRows(lefts), r = FitRows(rights);
  if (l.valid && r.valid) {
    out.corners[0] = l.At(-0.5f);
    out.corners[1] = r.At(-0.5f);
    out.corners[2] = r.At(size.rows - 0.5f);
    out.corners[3] = l.At(size.rows - 0.5f);
  } else {
    const TPoint far = At(left.first, left.across, RowModules(size.columns) * m);
    out.corners[0] = out.corners[3] = left.first;
    out.corners[1] = out.corners[2] = far;
  }
  for (TPoint& c : out.corners) {
    c.x = std::clamp(c.x, 0.0f, static_cast<float>(image.width()));
    c.y = std::clamp(c.y, 0.0f, static_cast<float>(image.height()));
  }
  return true;
}

// Whether a chain's addresses run as a symbol's rows do: one way, a row at most every 1.5
// modules of line spacing (rows are 2 modules high); chains along other bars read addresses
// at random.
bool RowsInOrder(const TChain& c) {
  // As many rows as the chain is long, give or take: not one pattern seen again and again.
  int lo = c.hits.front().address, hi = lo;
  for (const TFound& h : c.hits) lo = std::min(lo, h.address), hi = std::max(hi, h.address);
  const float rows = (c.hits.back().line - c.hits.front().line) / (2 * c.hits.front().module);
  // A row at least: stripes of other bars, which read as patterns of wide modules, span less.
  if (rows < 1 || hi - lo < 0.3f * rows - 1 || (hi == lo && rows >= 2)) return false;
  // A line that crossed two rows within a lone address pattern may read another address: a
  // hit out of order is passed over, one in four at most.
  int direction = 0, outOfOrder = 0;
  const TFound* a = &c.hits.front();
  for (size_t i = 1; i < c.hits.size(); ++i) {
    const TFound& b = c.hits[i];
    const int step = AddressStep(a->address, b.address);
    if (std::abs(step) > (b.line - a->line) / (1.5f * a->module) + 1 ||
        (step != 0 && direction != 0 && (step > 0) != (direction > 0))) {
      ++outOfOrder;
      continue;
    }
    if (step != 0) direction = step;
    a = &b;
  }
  return 4 * outOfOrder <= static_cast<int>(c.hits.size());
}

}  // namespace

std::vector<TMicroSymbol> DetectMicroPDF417(const TBitMatrix& image, const TLuminanceSource* grey,
                                            int maxSymbols, bool everyAngle,
                                            const THintDictionary* hints) {
  TGreyLines greyLines(grey, image.width(), image.height());
  const std::vector<TChain> chains =
      FindLineChains(image, everyAngle ? kEveryAngleFamilies : 2, kMaxGap, kMinHits, TLineHits{});
  std::vector<TEdge> lefts, rights;
  for (const auto& c : chains)
    if (RowsInOrder(c)) (c.start ? lefts : rights).push_back(FitEdge(c));
  auto longer = [](const TEdge& a, const TEdge& b) { return a.chain->hits.size() > b.chain->hits.size(); };
  std::sort(lefts.begin(), lefts.end(), longer);
  std::sort(rights.begin(), rights.end(), longer);
  std::vector<TMicroSymbol> found;
  auto seen = [&](const TEdge& e) {
    const TPoint middle{(e.first.x + e.last.x) / 2, (e.first.y + e.last.y) / 2};
    for (const auto& f : found)
      if (Inside(f.corners, middle, e.module * 3)) return true;
    return false;
  };
  for (const TEdge& e : lefts) {
    if (static_cast<int>(found.size()) >= maxSymbols) break;
    if (seen(e)) continue;
    TMicroSymbol symbol;
    if (ReadSymbol(image, greyLines, e, FacingEdge(e, rights, 30), hints, symbol)) found.push_back(std::move(symbol));
  }
  // A right edge with no symbol read beside it: its left column lost (to glare, a scratch),
  // the left edge is where each layout's width puts it.
  TLineRuns runs;
  for (const TEdge& r : rights) {
    if (static_cast<int>(found.size()) >= maxSymbols) break;
    const float length = std::hypot(r.last.x - r.first.x, r.last.y - r.first.y);
    if (seen(r) || length <= 0) continue;
    const TPoint u{(r.last.x - r.first.x) / length, (r.last.y - r.first.y) / length};
    const float m = r.module;
    if (!ReadsSideColumn(image, r, false, u, -4 * m, length + 4 * m, std::max(1.0f, m), runs)) continue;
    for (int columns = 1; columns <= 4; ++columns) {
      TEdge left = r;
      const float width = RowModules(columns) * r.module;
      left.first = At(r.first, r.across, width);
      left.last = At(r.last, r.across, width);
      left.across = {-r.across.x, -r.across.y};
      TMicroSymbol symbol;
      if (ReadSymbol(image, greyLines, left, &r, hints, symbol)) {
        found.push_back(std::move(symbol));
        break;
      }
    }
  }
  return found;
}

}  // namespace quillon::pdf417
