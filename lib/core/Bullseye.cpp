#include "core/Bullseye.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quillon {

namespace {

// Runs are accepted when within this factor of the expected width either way: blur and
// thresholding widen one colour at the other's cost, and perspective stretches one side.
constexpr double kTolerance = 1.75;

// Runs of a pixel or two are also a pixel off by where the line meets the pixel grid.
bool Near(double width, double expected) {
  return (width + 1) * kTolerance >= expected && width <= expected * kTolerance + 1;
}

// Whether runs[0 .. 2 rings + 2] (outer, rings, centre, rings, outer) fit the shape; the
// ring width when they do, else 0. Along rows and columns a run of one pixel is allowed once:
// thresholding shifts an edge by a pixel, but a line of such runs is pixel noise, which
// otherwise fits rings of a pixel or two everywhere.
double Matches(const int* runs, const BullseyeShape& shape, bool axis) {
  const int k = shape.rings;
  int sum = 0;
  int single = 0;
  for (int i = 1; i <= 2 * k + 1; ++i) single += runs[i] == 1;
  if (axis && single > 1) return 0;
  for (int i = 1; i <= k; ++i) sum += runs[i] + runs[k + 1 + i];
  const double ring = static_cast<double>(sum) / (2 * k);
  if (ring < 1) return 0;
  if (!Near(runs[k + 1], ring * shape.centreWidth)) return 0;
  for (int i = 1; i <= k; ++i)
    if (!Near(runs[i], ring) || !Near(runs[k + 1 + i], ring)) return 0;
  // The outer runs are at least half a ring: beyond them anything may follow.
  if (runs[0] * 2 < ring || runs[2 * k + 2] * 2 < ring) return 0;
  return ring;
}

bool Dark(const TBitMatrix& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.GetBit(x, y);
}

// Runs from (x, y) along (dx, dy): the part of the centre run, then up to `count` more, each
// at most maxRun long (the last one cut there); how many were gathered after the centre's.
int RunsFrom(const TBitMatrix& image, int x, int y, int dx, int dy, int count, int maxRun,
             int* runs) {
  bool colour = Dark(image, x, y);
  int index = 0;
  runs[0] = 0;
  for (;; x += dx, y += dy) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return index;
    if (image.GetBit(x, y) != colour) {
      colour = !colour;
      if (++index > count) return count;
      runs[index] = 0;
    }
    if (++runs[index] > maxRun) return index;
  }
}

// The bullseye along the line through (x, y) in direction (dx, dy): the ring width in pixels
// of a step (0 when it does not fit), the centre run's middle as an offset in steps from
// (x, y), and how many runs beyond the shape's outer one continue as rings on both sides.
struct LineFit {
  double ring = 0;
  double offset = 0;
  int moreRings = 0;
  double centreError = 0;  // |log| of the centre run's width over the shape's
};
LineFit CheckLine(const TBitMatrix& image, int x, int y, int dx, int dy, const BullseyeShape& shape,
                  bool darkCentre, int maxRun) {
  LineFit fit;
  if (Dark(image, x, y) != darkCentre) return fit;
  constexpr int kMaxRings = 8, kMore = 3;
  const int k = std::min(shape.rings, kMaxRings);
  std::array<int, kMaxRings + kMore + 2> forward{}, backward{};
  const int ahead = RunsFrom(image, x, y, dx, dy, k + 1 + kMore, maxRun, forward.data());
  const int behind = RunsFrom(image, x, y, -dx, -dy, k + 1 + kMore, maxRun, backward.data());
  if (ahead < k + 1 || behind < k + 1) return fit;
  std::array<int, 2 * kMaxRings + 3> runs{};
  for (int i = 0; i <= k; ++i) runs[static_cast<size_t>(i)] = backward[static_cast<size_t>(k + 1 - i)];
  runs[static_cast<size_t>(k + 1)] = forward[0] + backward[0] - 1;
  for (int i = 1; i <= k + 1; ++i) runs[static_cast<size_t>(k + 1 + i)] = forward[static_cast<size_t>(i)];
  fit.offset = (forward[0] - backward[0]) / 2.0;
  fit.ring = Matches(runs.data(), shape, dx == 0 || dy == 0);
  if (fit.ring > 0) fit.centreError = std::abs(std::log(runs[static_cast<size_t>(k + 1)] / (fit.ring * shape.centreWidth)));
  // Only a run that ended before the last one gathered has its full width.
  for (int i = k + 1; fit.ring > 0 && i < std::min(ahead, behind); ++i) {
    if (!Near(forward[static_cast<size_t>(i)], fit.ring) || !Near(backward[static_cast<size_t>(i)], fit.ring)) break;
    ++fit.moreRings;
  }
  return fit;
}

}  // namespace

std::vector<Bullseye> FindBullseyes(const TBitMatrix& image, const BullseyeShape& shape, int limit) {
  struct Candidate {
    Bullseye eye;
    int rows;
    int next;  // the candidate found before it in its cell, or -1
    double centreError;  // the mean over its four lines
  };
  // The image in square cells: the candidates whose centres lie in each (chained from the
  // last one found), so a row match looks for a known one among its neighbours only, and how
  // many row matches centred there failed on the other lines. Past kMaxFailed a cell is taken
  // for texture and its row matches go unchecked; a bullseye's own square holds no row match
  // but at its centre, so only the part of a cell outside it can use up the cell's trials.
  struct Cell {
    int last = -1;
    int failed = 0;
  };
  constexpr int kMaxFailed = 24;
  std::vector<Candidate> found;
  const int k = shape.rings;
  const int window = 2 * k + 3;
  std::array<int, 2 * 8 + 3> runs{};
  if (k < 1 || window > static_cast<int>(runs.size())) return {};
  const int width = image.width();
  TBitArray row;
  // Every row of small images, whose bullseyes may have centres a pixel or two high; up to
  // every third of large ones, where symbols that small are rare.
  const int rowStep = std::clamp(image.height() / 800, 1, 3);
  const int cellSize = 16 * rowStep;
  const int columns = (width + cellSize - 1) / cellSize;
  const int cellRows = (image.height() + cellSize - 1) / cellSize;
  std::vector<Cell> cells(static_cast<size_t>(columns) * static_cast<size_t>(cellRows));
  auto cellAt = [&](int x, int y) -> Cell& {
    return cells[static_cast<size_t>(std::clamp(y / cellSize, 0, cellRows - 1)) * static_cast<size_t>(columns) +
                 static_cast<size_t>(std::clamp(x / cellSize, 0, columns - 1))];
  };
  double widestRing = 0;
  for (int y = 0; y < image.height(); y += rowStep) {
    image.getRow(y, row);
    // Runs along the row; the window holds the last `window` of them, oldest first.
    int count = 0;
    int singles = 0;
    runs.fill(0);
    int x = 0;
    bool colour = row.GetBit(0);
    while (x < width) {
      const int next = colour ? row.getNextUnset(x) : row.getNextSet(x);
      const int end = std::min(next, width);
      std::copy(runs.begin() + 1, runs.begin() + window, runs.begin());
      runs[static_cast<size_t>(window - 1)] = end - x;
      ++count;
      // One-pixel runs among the rings and the centre, kept as the window moves: most rows
      // of pixel noise are rejected on this count alone.
      singles += (runs[static_cast<size_t>(window - 2)] == 1) - (runs[0] == 1 && count > window - 1);
      // The centre run is window - k - 2 runs back; the last run need not have ended.
      const bool centreColour = ((k + 1) % 2 == 0) == colour;
      const double rowRing =
          count >= window && singles <= 1 && (centreColour == shape.darkCentre || shape.eitherCentre)
              ? Matches(runs.data(), shape, true)
              : 0;
      if (rowRing > 0) {
        // Runs across the other lines are at most twice the row's rings (a turned square
        // crossed by diagonal steps) and a tolerance on that; longer ones end the walk.
        const int maxRun = static_cast<int>(rowRing * std::max(1.0, shape.centreWidth) * 2 * kTolerance) + 2;
        int centreStart = end;
        for (int i = 0; i < k + 2; ++i) centreStart -= runs[static_cast<size_t>(window - 1 - i)];
        const int cx = centreStart + runs[static_cast<size_t>(k + 1)] / 2;
        // Rows through a known candidate's centre run have the run's middle within a ring
        // of its centre across and along; no candidate's rings are wider than widestRing.
        bool known = false;
        const double centreReach = std::max(1.0, shape.centreWidth) + 1;
        const int across = static_cast<int>(widestRing) + 1;
        const int along = static_cast<int>(widestRing * centreReach) + rowStep + 1;
        for (int cy = std::max(0, y - along) / cellSize; !known && cy <= std::min(image.height() - 1, y + along) / cellSize; ++cy)
          for (int cxCell = std::max(0, cx - across) / cellSize; !known && cxCell <= std::min(width - 1, cx + across) / cellSize; ++cxCell)
            for (int i = cells[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cxCell)].last; i >= 0;
                 i = found[static_cast<size_t>(i)].next) {
              Candidate& c = found[static_cast<size_t>(i)];
              if (c.eye.darkCentre == centreColour && std::abs(c.eye.centre.x - cx) < c.eye.ringWidth &&
                  std::abs(c.eye.centre.y - y) < c.eye.ringWidth * centreReach + rowStep) {
                known = true;
                ++c.rows;
                break;
              }
            }
        Cell& here = cellAt(cx, y);
        if (!known && here.failed < kMaxFailed) {
          bool confirmed = false;
          const LineFit vertical = CheckLine(image, cx, y, 0, 1, shape, centreColour, maxRun);
          if (vertical.ring > 0) {
            const int cy = y + static_cast<int>(std::lround(vertical.offset));
            const LineFit horizontal = CheckLine(image, cx, cy, 1, 0, shape, centreColour, maxRun);
            const int fx = cx + static_cast<int>(std::lround(horizontal.offset));
            const LineFit d1 = CheckLine(image, fx, cy, 1, 1, shape, centreColour, maxRun);
            const LineFit d2 = CheckLine(image, fx, cy, 1, -1, shape, centreColour, maxRun);
            // The row and the column cross rings of one width, and so do the diagonals; the
            // two pairs differ by up to twice (a square turned by 45 degrees, in steps).
            auto alike = [](double a, double b, double factor) {
              return a > 0 && b > 0 && std::max(a, b) <= std::min(a, b) * factor + 1;
            };
            if (alike(horizontal.ring, vertical.ring, 1.6) && alike(d1.ring, d2.ring, 1.6) &&
                alike(horizontal.ring + vertical.ring, d1.ring + d2.ring, 2.4)) {
              const double ring = (horizontal.ring + vertical.ring + (d1.ring + d2.ring) * std::sqrt(0.5)) / 4;
              const int more = std::min({horizontal.moreRings, vertical.moreRings, d1.moreRings, d2.moreRings});
              Cell& home = cellAt(fx, cy);
              const double centreError =
                  (horizontal.centreError + vertical.centreError + d1.centreError + d2.centreError) / 4;
              found.push_back({{{fx + 0.5, cy + 0.5}, ring, more, centreColour}, 1, home.last, centreError});
              home.last = static_cast<int>(found.size()) - 1;
              widestRing = std::max(widestRing, ring);
              confirmed = true;
            }
          }
          if (!confirmed) ++here.failed;
        }
      }
      x = end;
      colour = !colour;
    }
  }
  // More rings than the shape asks for are rarer by chance than more rows.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.eye.moreRings != b.eye.moreRings ? a.eye.moreRings > b.eye.moreRings : a.rows > b.rows;
  });
  // Row matches across a bullseye's rings may confirm as candidates of their own, with a ring
  // taken for the centre; of those of a centre colour within one's rings' reach, the one whose
  // centre is clearly the likest the shape's stands for them, else the first.
  std::vector<const Candidate*> kept;
  for (const Candidate& c : found) {
    if (static_cast<int>(kept.size()) >= limit) break;
    auto shadow = std::find_if(kept.begin(), kept.end(), [&](const Candidate* e) {
      const double reach = std::max(e->eye.ringWidth, c.eye.ringWidth) * 2 * k;
      return e->eye.darkCentre == c.eye.darkCentre && std::abs(e->eye.centre.x - c.eye.centre.x) < reach &&
             std::abs(e->eye.centre.y - c.eye.centre.y) < reach;
    });
    if (shadow == kept.end())
      kept.push_back(&c);
    else if (c.centreError < (*shadow)->centreError - 0.15)
      *shadow = &c;
  }
  std::vector<Bullseye> eyes;
  for (const Candidate* c : kept) eyes.push_back(c->eye);
  return eyes;
}

std::vector<std::vector<std::optional<PointF>>> RingBoundaries(const TBitMatrix& image,
                                                               const Bullseye& eye,
                                                               int boundaries, int rays) {
  std::vector<std::vector<std::optional<PointF>>> crossings(
      static_cast<size_t>(boundaries), std::vector<std::optional<PointF>>(static_cast<size_t>(rays)));
  const double speck = eye.ringWidth / 3;
  const double longest = eye.ringWidth * 3 * std::sqrt(2.0);
  for (int i = 0; i < rays; ++i) {
    const double angle = 2 * M_PI * i / rays;
    const PointF step{0.5 * std::cos(angle), 0.5 * std::sin(angle)};
    PointF p = eye.centre;
    // The colour of the run being crossed and where it started; a change is taken once the
    // new colour has lasted a speck's length.
    bool colour = Dark(image, static_cast<int>(p.x), static_cast<int>(p.y));
    double runStart = 0;
    double change = -1;  // where the new colour began; -1 while none is seen
    int k = 0;
    for (double t = 0; k < boundaries; t += 0.5, p = p + step) {
      if (p.x < 0 || p.y < 0 || p.x >= image.width() || p.y >= image.height()) break;
      const bool dark = image.GetBit(static_cast<int>(p.x), static_cast<int>(p.y));
      if (dark == colour) {
        change = -1;
        if (t - runStart > longest) break;
        continue;
      }
      if (change < 0) change = t;
      if (t - change + 0.5 < speck) continue;
      const double at = change - 0.25;
      crossings[static_cast<size_t>(k)][static_cast<size_t>(i)] =
          eye.centre + PointF{at * 2 * step.x, at * 2 * step.y};
      ++k;
      colour = dark;
      runStart = change;
      change = -1;
    }
  }
  return crossings;
}

}  // namespace quillon
