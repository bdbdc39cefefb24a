#include "databar/DataBarReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "databar/ExpandedBits.h"

namespace quillon {
namespace {

// The most pairs of each kind kept for one scan: a frame of clutter cannot make joining
// them costly.
constexpr size_t kMaxPairs = 96;
// The most combinations of Expanded pairs tried for one new pair.
constexpr int kMaxAssemblies = 256;
// How often a pair (or a Limited symbol) must be seen before it counts.
constexpr int kSightings = 2;
// How many rows back a pair seen still makes a symbol pending: the lines through one region
// of bars, not the pairs of clutter regions read before.
constexpr long kRecentRows = 32;
// The farthest apart, in pair lengths, the centres of a DataBar symbol's halves lie (stacked
// omnidirectional rows: about 1.3).
constexpr float kHalvesApart = 2.5f;
// How far apart along their row, in pair lengths, the ends of a symbol's halves that meet
// may be found (lines cross the symbol at an angle, perspective shortens one half), and
// across it (the bars' height: 33 modules of a 46-module half); and how nearly opposite
// their rows run (the cosine: about 35 degrees).
constexpr float kHalvesMeet = 0.3f;
constexpr float kBarsHigh = 0.8f;
constexpr float kOpposite = 0.8f;
// The farthest, in pair lengths, a stacked symbol's bottom row lies below its top row
// (stacked omnidirectional: 34 modules of a 46-module half).
constexpr float kRowsApart = 1.2f;
// The readings of one half's place that may outnumber the one taken: blur makes a one- and a
// two-module element alike, and one misreading of them may come more often than the reading.
constexpr long kRivals = 2;
// A reading lies on a reported pair's bars when it covers this part of them along the row
// (or of itself, when shorter), and its centre lies across the row within this many pair
// lengths of the pair's sightings (the bars end a few modules past the lines that read them).
constexpr float kOnBarsAlong = 0.5f;
constexpr float kOnBarsAcross = 0.1f;
// How far, in modules, a symbol's box is looked for across its row each way: past the tallest
// bars printed (a stacked symbol's row box ends at the rows the reader saw).
constexpr int kBoxReach = 80;

// The finders of an Expanded symbol of 2 to 11 pairs, in order (A1 = 0, A2 = 1, B1 = 2 ...).
constexpr std::array<std::array<int, 11>, 10> kSequences = {{
    {0, 1},
    {0, 3, 2},
    {0, 5, 2, 7},
    {0, 9, 2, 7, 4},
    {0, 9, 2, 7, 6, 11},
    {0, 9, 2, 7, 8, 11, 10},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {0, 1, 2, 3, 4, 5, 6, 9, 8},
    {0, 1, 2, 3, 4, 5, 6, 9, 10, 11},
    {0, 1, 2, 3, 4, 7, 6, 9, 8, 11, 10},
}};

bool Wants(const TBarcodeFormatList* formats, TBarcodeFormat format) {
  return formats == nullptr || Contains(*formats, format) || Contains(*formats, TBarcodeFormat::ALL_1D);
}

std::string Digits(long long value, int count) {
  std::string text(static_cast<size_t>(count), '0');
  for (int i = count - 1; i >= 0 && value > 0; --i, value /= 10)
    text[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  return text;
}

// The points round ends (pairs' ends, the first two along the symbol's first row in reading
// order): the line of that row when all lie on it and !box, otherwise the corners of the box
// round them with its sides along (ux, uy) (a unit vector; zero: along that row), widened
// along by alongMargin pixels and across by acrossMargin, the first two along the first row.
TResultPoints Around(std::span<const std::pair<float, float>> ends, bool box, float ux = 0, float uy = 0,
                     float alongMargin = 0, float acrossMargin = 0) {
  const float x0 = ends[0].first, y0 = ends[0].second;
  const float rx = ends[1].first - x0, ry = ends[1].second - y0;
  const float length = std::max(std::hypot(rx, ry), 1.0f);
  if (ux == 0 && uy == 0) {
    ux = rx / length;
    uy = ry / length;
  }
  float minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (const auto& [x, y] : ends) {
    const float u = (x - x0) * ux + (y - y0) * uy;
    const float v = (y - y0) * ux - (x - x0) * uy;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }
  const auto point = [&](float u, float v) {
    return std::make_shared<TResultPoint>(x0 + u * ux - v * uy, y0 + u * uy + v * ux);
  };
  // Lines through one row lie within a fifth of a pair's length of each other.
  if (!box && maxV - minV <= 0.2f * length) return {point(minU, 0), point(maxU, 0)};
  minU -= alongMargin;
  maxU += alongMargin;
  minV -= acrossMargin;
  maxV += acrossMargin;
  return {point(minU, minV), point(maxU, minV), point(maxU, maxV), point(minU, maxV)};
}

// Gives result its points; the corners of a box are also its position, as a 2-D symbol's.
void Place(TReadResult& result, TResultPoints points) {
  if (points.size() == 4) {
    std::vector<PointF> corners;
    for (const TResultPointPtr& p : points) corners.push_back({p->x(), p->y()});
    result.setPosition(std::move(corners));
  }
  result.setResultPoints(std::move(points));
}

// A symbol's result; its points the line of a single row, from its start to its end, or for
// a stacked symbol the corners of the box round its rows' lines, the first two along the
// first row in reading order.
template <typename Seen>
std::unique_ptr<TReadResult> Result(std::string text, TBarcodeFormat format,
                                    std::span<const Seen* const> pairs) {
  std::vector<std::pair<float, float>> ends;
  for (const Seen* seen : pairs) {
    ends.emplace_back(seen->startX, seen->startY);
    ends.emplace_back(seen->endX, seen->endY);
  }
  auto result = std::make_unique<TReadResult>(std::move(text), TByteArray{}, TResultPoints{}, format);
  Place(*result, Around(ends, false));
  // Every DataBar symbol holds GS1 data.
  result->setSymbologyIdentifier("]e0");
  result->setGS1(true);
  return result;
}

// Whether a sighting from (x0, y0) to (x1, y1) shows the pair seen: the same place, within
// the pair's length. Equal pairs elsewhere belong to another symbol.
template <typename Seen>
bool SamePlace(const Seen& seen, float x0, float y0, float x1, float y1) {
  const float length = std::hypot(seen.endX - seen.startX, seen.endY - seen.startY);
  const float dx = (seen.startX + seen.endX - x0 - x1) / 2;
  const float dy = (seen.startY + seen.endY - y0 - y1) / 2;
  return std::hypot(dx, dy) <= std::max(length, 1.0f);
}

// The distance between two pairs' centres in their lengths: the halves of one DataBar symbol
// lie side by side or one row above the other.
template <typename Seen>
float Apart(const Seen& a, const Seen& b) {
  const float length = std::max({std::hypot(a.endX - a.startX, a.endY - a.startY),
                                 std::hypot(b.endX - b.startX, b.endY - b.startY), 1.0f});
  const float dx = (a.startX + a.endX - b.startX - b.endX) / 2;
  const float dy = (a.startY + a.endY - b.startY - b.endY) / 2;
  return std::hypot(dx, dy) / length;
}

// Whether a left and a right half lie as one symbol's: their rows run opposite ways (each
// half reads from its outer end inwards), and either their inner ends meet along the row
// (one row; lines may cross its bars anywhere along their height) or each half's inner end
// lies across the rows from the other's outer end (stacked, the left half on top as printed,
// not mirrored). Pairs of other symbols, misread as halves, seldom lie so.
template <typename Seen>
bool Halves(const Seen& left, const Seen& right) {
  const float lx = left.endX - left.startX, ly = left.endY - left.startY;
  const float rx = right.endX - right.startX, ry = right.endY - right.startY;
  const float length = std::max({std::hypot(lx, ly), std::hypot(rx, ry), 1.0f});
  if (lx * rx + ly * ry > -kOpposite * std::hypot(lx, ly) * std::hypot(rx, ry)) return false;
  // Positions along the left half's row from its outer end, and across it (below positive).
  const float ux = lx / length, uy = ly / length;
  const auto along = [&](float x, float y) { return (x - left.startX) * ux + (y - left.startY) * uy; };
  const auto across = [&](float x, float y) { return (y - left.startY) * ux - (x - left.startX) * uy; };
  const float meet = kHalvesMeet * length;
  const float innerAlong = along(right.endX, right.endY) - along(left.endX, left.endY);
  const float innerAcross = across(right.endX, right.endY) - across(left.endX, left.endY);
  if (std::abs(innerAlong) <= meet && std::abs(innerAcross) <= kBarsHigh * length) return true;
  const float below = across(right.endX, right.endY);
  return std::abs(along(right.endX, right.endY)) <= meet &&
         std::abs(along(right.startX, right.startY) - along(left.endX, left.endY)) <= meet &&
         below > 0 && below <= kRowsApart * length;
}

// Keeps list within kMaxPairs by dropping the pair seen least (the oldest among equals).
template <typename List>
void Bound(List& list) {
  if (list.size() <= kMaxPairs) return;
  auto least = std::min_element(list.begin(), list.end(),
                                [](const auto& a, const auto& b) { return a.count < b.count; });
  list.erase(least);
}

}  // namespace

TDataBarReader::TDataBarReader(const THintDictionary* hints) {
  const TBarcodeFormatList* formats =
      HasHint(hints, TDecodeHintType::POSSIBLE_FORMATS)
          ? &hints->GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)
          : nullptr;
  omni_ = Wants(formats, TBarcodeFormat::DATABAR);
  expanded_ = Wants(formats, TBarcodeFormat::DATABAR_EXPANDED);
  limited_ = Wants(formats, TBarcodeFormat::DATABAR_LIMITED);
}

std::unique_ptr<TReadResult> TDataBarReader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TDataBarReader::Decode(TBinaryBitmap& image,
                                                    const THintDictionary* hints) {
  Reset();
  if (!Enabled()) return nullptr;
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  if (auto result = scanRows(image, tryHarder, false)) return result;
  if (!tryHarder || HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION) ||
      !image.RotateSupported())
    return nullptr;
  Reset();
  std::unique_ptr<TBinaryBitmap> rotated = image.rotateCounterClockwise();
  auto result = scanRows(*rotated, tryHarder, true);
  if (result) result->putMetadata(TResultMetadataType::ORIENTATION, 270);
  return result;
}

std::unique_ptr<TReadResult> TDataBarReader::scanRows(TBinaryBitmap& image, bool tryHarder,
                                                      bool rotated) {
  const int height = image.Height();
  // Nine rows about the middle (the line passes look further), or with tryHarder every row a
  // 256th of the height apart. Rows that showed pairs of a symbol not yet whole (the rows of
  // a stacked one) go on over the whole height, and then, still not whole, over the rows
  // between at the finer step (a stacked symbol's rows may be a few pixels high).
  const int coarse = std::max(1, height / (tryHarder ? 256 : 24));
  const int fine = std::max(1, height / 256);
  TBitArray row(image.Width());
  const int middle = height / 2;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && (fine == coarse || !unfinished(rows_))) break;
    const int step = pass == 0 ? coarse : fine;
    for (int k = 0; tryHarder || k < 9 || unfinished(rows_); ++k) {
      const int offset = (k + 1) / 2 * (k % 2 == 1 ? -1 : 1);
      const int y = middle + step * offset;
      if (y < 0 || y >= height) break;
      // A row read twice would count its pairs twice.
      if (pass == 1 && (y - middle) % coarse == 0) continue;
      if (!image.getBlackRow(y, row)) continue;
      // A row of the image turned counter-clockwise is a column of the upright one, read
      // downwards.
      const TRowPlacement placement = rotated ? TRowPlacement{static_cast<float>(height - y - 1), 0, 0, 1}
                                              : TRowPlacement{0, static_cast<float>(y), 1, 0};
      if (auto result = DecodeRow(row, placement)) {
        Box(*result, placement, [&](const TRowPlacement& beside, TBitArray& out) {
          const int at = static_cast<int>(std::lround(rotated ? height - 1 - beside.x : beside.y));
          return at >= 0 && at < height && image.getBlackRow(at, out);
        });
        return result;
      }
    }
  }
  return nullptr;
}

bool TDataBarReader::Pending() const { return unfinished(kRecentRows); }

bool TDataBarReader::unfinished(long within) const {
  // Pairs seen once are too often clutter to go looking for the rest.
  const auto waiting = [&](const auto& seen) {
    return !seen.used && seen.count >= kSightings && rows_ - seen.last <= within;
  };
  return std::any_of(omniPairs_.begin(), omniPairs_.end(), waiting) ||
         std::any_of(expandedPairs_.begin(), expandedPairs_.end(), waiting);
}

void TDataBarReader::Reset() {
  omniPairs_.clear();
  expandedPairs_.clear();
  rows_ = 0;
  limitedSeen_.clear();
  reported_.clear();
}

std::unique_ptr<TReadResult> TDataBarReader::Report(std::unique_ptr<TReadResult> result) {
  if (!result) return nullptr;
  for (const auto& [format, text] : reported_)
    if (format == result->BarcodeFormat() && text == result->Text()) return nullptr;
  reported_.emplace_back(result->BarcodeFormat(), result->Text());
  return result;
}

std::unique_ptr<TReadResult> TDataBarReader::DecodeRow(const TBitArray& row,
                                                       const TRowPlacement& placement) {
  ++rows_;
  last_.clear();
  runs_.Measure(row);
  return decodeRuns(placement);
}

void TDataBarReader::Box(TReadResult& result, const TRowPlacement& placement, const TRowAt& rowAt) {
  const float step = std::hypot(placement.dx, placement.dy);
  if (last_.empty() || step <= 0) return;
  std::vector<std::pair<float, float>> ends;
  for (const TReportedPair& pair : last_) {
    ends.emplace_back(pair.startX, pair.startY);
    ends.emplace_back(pair.endX, pair.endY);
  }
  const TReportedPair& first = last_.front();
  const float module = std::max(
      1.0f, std::hypot(first.endX - first.startX, first.endY - first.startY) / static_cast<float>(first.modules));
  // Across the row, to its left, a module a step: rows from the one through each pair's first
  // sighting (a stacked symbol's other rows), outwards.
  const float nx = -placement.dy / step, ny = placement.dx / step;
  std::vector<std::pair<int, bool>> tried;  // rows read and whether they showed it
  std::vector<std::pair<float, float>> trail;  // the first pair's start on the rows that show it
  const auto show = [&](int k) {
    const auto known = std::find_if(tried.begin(), tried.end(), [&](const auto& row) { return row.first == k; });
    if (known != tried.end()) return known->second;
    const TRowPlacement shifted{placement.x + k * module * nx, placement.y + k * module * ny, placement.dx,
                                placement.dy};
    bool shown = false;
    if (rowAt(shifted, probe_)) {
      runs_.Measure(probe_);
      shown = showsReported(shifted, ends, trail);
    }
    tried.emplace_back(k, shown);
    return shown;
  };
  std::vector<int> seeds{0};
  for (const TReportedPair& pair : last_)
    seeds.push_back(static_cast<int>(std::lround(((pair.startX + pair.endX) / 2 - placement.x) * nx / module +
                                                 ((pair.startY + pair.endY) / 2 - placement.y) * ny / module)));
  for (const int seed : seeds)
    for (const int side : {-1, 1}) {
      int misses = 0;
      for (int k = 0; k <= kBoxReach && misses < 2; ++k) misses = show(seed + side * k) ? 0 : misses + 1;
    }
  // The bars run along the first pair's start from row to row; the box's sides lie along and
  // across them (a line may cross them at a slant), the guards a module or two past the pairs.
  float ux = 0, uy = 0;
  if (trail.size() >= 3) {
    float mx = 0, my = 0;
    for (const auto& [x, y] : trail) {
      mx += x;
      my += y;
    }
    mx /= static_cast<float>(trail.size());
    my /= static_cast<float>(trail.size());
    float sxx = 0, sxy = 0, syy = 0;
    for (const auto& [x, y] : trail) {
      sxx += (x - mx) * (x - mx);
      sxy += (x - mx) * (y - my);
      syy += (y - my) * (y - my);
    }
    // The trail's principal direction is the bars'; the rows run across it, the way the first
    // row reads.
    const float angle = 0.5f * std::atan2(2 * sxy, sxx - syy);
    ux = -std::sin(angle);
    uy = std::cos(angle);
    if (ux * (ends[1].first - ends[0].first) + uy * (ends[1].second - ends[0].second) < 0) {
      ux = -ux;
      uy = -uy;
    }
  }
  Place(result, Around(ends, true, ux, uy, 2 * module, module));
}

bool TDataBarReader::showsReported(const TRowPlacement& placement, std::vector<std::pair<float, float>>& ends,
                                   std::vector<std::pair<float, float>>& trail) {
  const std::span<const int> runs = runs_.widths();
  if (runs.size() < 13) return false;
  positions_.resize(runs.size() + 1);
  RunPositions(runs, static_cast<float>(runs_.leading()), positions_);
  const std::span<const float> at(positions_);
  const auto there = [&](const TReportedPair& reported, float t0, float t1) {
    const float x0 = placement.x + t0 * placement.dx, y0 = placement.y + t0 * placement.dy;
    const float x1 = placement.x + t1 * placement.dx, y1 = placement.y + t1 * placement.dy;
    const float length = std::hypot(reported.endX - reported.startX, reported.endY - reported.startY);
    const float apart = std::hypot((reported.startX + reported.endX - x0 - x1) / 2,
                                   (reported.startY + reported.endY - y0 - y1) / 2);
    if (apart > std::max(length, 1.0f)) return false;
    ends.emplace_back(x0, y0);
    ends.emplace_back(x1, y1);
    if (&reported == &last_.front()) trail.emplace_back(x0, y0);
    return true;
  };
  bool shown = false;
  const auto kind = [&](int k) {
    return std::any_of(last_.begin(), last_.end(), [&](const auto& reported) { return reported.kind == k; });
  };
  if (kind(0)) {
    omniFound_.clear();
    FindOmniPairs(runs, at, omniFound_);
    for (const TOmniPair& pair : omniFound_)
      for (const TReportedPair& reported : last_)
        if (reported.kind == 0 && reported.omni.left == pair.left && reported.omni.value == pair.value &&
            reported.omni.finder == pair.finder && there(reported, pair.outer, pair.inner))
          shown = true;
  }
  if (kind(1)) {
    expandedFound_.clear();
    FindExpandedPairs(runs, at, expandedFound_);
    for (const TExpandedPair& pair : expandedFound_)
      for (const TReportedPair& reported : last_)
        if (reported.kind == 1 && reported.expanded == pair && there(reported, pair.start, pair.end)) shown = true;
  }
  if (kind(2)) {
    limitedFound_.clear();
    FindLimitedSymbols(runs, at, limitedFound_);
    for (const TLimitedSymbol& symbol : limitedFound_)
      for (const TReportedPair& reported : last_)
        if (reported.kind == 2 && reported.limited.value == symbol.value &&
            there(reported, symbol.start, symbol.end))
          shown = true;
  }
  return shown;
}

std::unique_ptr<TReadResult> TDataBarReader::decodeRuns(const TRowPlacement& placement) {
  const std::span<const int> runs = runs_.widths();
  if (runs.size() < 13) return nullptr;  // fewer than a character and its finder
  positions_.resize(runs.size() + 1);
  RunPositions(runs, static_cast<float>(runs_.leading()), positions_);
  const std::span<const float> at(positions_);
  const auto x = [&](float t) { return placement.x + t * placement.dx; };
  const auto y = [&](float t) { return placement.y + t * placement.dy; };
  if (limited_) {
    limitedFound_.clear();
    FindLimitedSymbols(runs, at, limitedFound_);
    for (const TLimitedSymbol& symbol : limitedFound_) {
      long long value = symbol.value;
      // Past the GTINs a Limited symbol holds, the value says a composite component is linked.
      if (value >= 2015133531096LL) value -= 2015133531096LL;
      if (value >= 2000000000000LL) continue;
      // No finder and a modulo-89 check: a Limited symbol counts once two lines agree, and
      // not where a reported symbol lies (its bars misread).
      const float x0 = x(symbol.start), y0 = y(symbol.start), x1 = x(symbol.end), y1 = y(symbol.end);
      auto seen = std::find_if(limitedSeen_.begin(), limitedSeen_.end(), [&](const auto& entry) {
        return entry.pair.value == value && SamePlace(entry, x0, y0, x1, y1);
      });
      if (seen == limitedSeen_.end()) {
        limitedSeen_.push_back({{value, symbol.start, symbol.end}, 1, x0, y0, x1, y1, false, rows_});
        limitedSeen_.back().Sighted(x0, y0, x1, y1);
        Bound(limitedSeen_);
        continue;
      }
      seen->Sighted(x0, y0, x1, y1);
      if (++seen->count < kSightings || seen->used || taken(x0, y0, x1, y1, -1)) continue;
      seen->used = true;
      const TSeen<TLimitedSymbol> here{symbol, kSightings, x0, y0, x1, y1};
      const TSeen<TLimitedSymbol>* const pairs[] = {&here};
      last_.assign(1, {2, {}, {}, symbol, x0, y0, x1, y1, 74});
      if (auto result = Report(Result<TSeen<TLimitedSymbol>>(
              "01" + WithCheckDigit(Digits(value, 13)), TBarcodeFormat::DATABAR_LIMITED, pairs)))
        return result;
    }
  }
  if (omni_) {
    omniFound_.clear();
    FindOmniPairs(runs, at, omniFound_);
    for (const TOmniPair& pair : omniFound_)
      if (auto result = Report(addOmni(pair, placement))) return result;
  }
  if (expanded_) {
    expandedFound_.clear();
    FindExpandedPairs(runs, at, expandedFound_);
    for (const TExpandedPair& pair : expandedFound_)
      if (auto result = Report(addExpanded(pair, placement))) return result;
  }
  return nullptr;
}

std::unique_ptr<TReadResult> TDataBarReader::addOmni(const TOmniPair& pair,
                                                     const TRowPlacement& placement) {
  const float x0 = placement.x + pair.outer * placement.dx, y0 = placement.y + pair.outer * placement.dy;
  const float x1 = placement.x + pair.inner * placement.dx, y1 = placement.y + pair.inner * placement.dy;
  auto it = std::find_if(omniPairs_.begin(), omniPairs_.end(), [&](const auto& seen) {
    const TOmniPair& p = seen.pair;
    return p.left == pair.left && p.value == pair.value && p.finder == pair.finder &&
           p.checksum == pair.checksum && SamePlace(seen, x0, y0, x1, y1);
  });
  if (it != omniPairs_.end()) {
    ++it->count;
    it->last = rows_;
    it->Sighted(x0, y0, x1, y1);
    if (it->used) return nullptr;
  } else {
    omniPairs_.push_back({pair, 1, x0, y0, x1, y1, false, rows_});
    omniPairs_.back().Sighted(x0, y0, x1, y1);
    Bound(omniPairs_);
    return nullptr;
  }
  // A misread pair passes the checksum with one partner in 79: pairs count once seen twice,
  // beside their partner, outnumbered by at most one other reading of the same place, and
  // not on a reported symbol's bars.
  auto& seen = *it;
  if (seen.count < kSightings) return nullptr;
  const auto takenHalf = [&](const TSeen<TOmniPair>& half) {
    return taken(half.startX, half.startY, half.endX, half.endY, half.pair.left ? 1 : 0);
  };
  const auto leading = [&](const TSeen<TOmniPair>& candidate) {
    return std::count_if(omniPairs_.begin(), omniPairs_.end(), [&](const auto& rival) {
             return rival.pair.left == candidate.pair.left && rival.count > candidate.count &&
                    SamePlace(rival, candidate.startX, candidate.startY, candidate.endX, candidate.endY);
           }) < kRivals;
  };
  if (!leading(seen) || takenHalf(seen)) return nullptr;
  for (auto& other : omniPairs_) {
    if (other.pair.left == pair.left || other.count < kSightings || other.used) continue;
    if (Apart(seen, other) > kHalvesApart || !leading(other) || takenHalf(other)) continue;
    const auto& left = pair.left ? seen : other;
    const auto& right = pair.left ? other : seen;
    if (!Halves(left, right)) continue;
    // Two finder values stand for the checksum; the two combinations that would repeat the
    // first finder on both sides are left out.
    int checksum = (left.pair.checksum + right.pair.checksum) % 79;
    if (checksum >= 8) ++checksum;
    if (checksum >= 72) ++checksum;
    if (checksum != 9 * left.pair.finder + right.pair.finder) continue;
    long long value = static_cast<long long>(left.pair.value) * 4537077 + right.pair.value;
    if (value >= 10000000000000LL) value -= 10000000000000LL;  // a linked composite
    if (value >= 10000000000000LL) continue;
    seen.used = other.used = true;
    const TSeen<TOmniPair>* const halves[] = {&left, &right};
    last_.clear();
    for (const TSeen<TOmniPair>* half : halves)
      last_.push_back({0, half->pair, {}, {}, half->startX, half->startY, half->endX, half->endY, 46});
    return Result<TSeen<TOmniPair>>("01" + WithCheckDigit(Digits(value, 13)),
                                    TBarcodeFormat::DATABAR, halves);
  }
  return nullptr;
}

template <typename Pair>
std::pair<float, float> TDataBarReader::TSeen<Pair>::Frame(float x, float y) const {
  const float length = std::max(std::hypot(endX - startX, endY - startY), 1.0f);
  const float ux = (endX - startX) / length, uy = (endY - startY) / length;
  return {(x - startX) * ux + (y - startY) * uy, (y - startY) * ux - (x - startX) * uy};
}

template <typename Pair>
void TDataBarReader::TSeen<Pair>::Sighted(float x0, float y0, float x1, float y1) {
  const auto [along, across] = Frame((x0 + x1) / 2, (y0 + y1) / 2);
  const bool first = !sighted;
  sighted = true;
  loAlong = first ? along : std::min(loAlong, along);
  hiAlong = first ? along : std::max(hiAlong, along);
  loAcross = first ? across : std::min(loAcross, across);
  hiAcross = first ? across : std::max(hiAcross, across);
}

template <typename Pair>
bool TDataBarReader::TSeen<Pair>::OnBars(float x0, float y0, float x1, float y1) const {
  const float length = std::max(std::hypot(endX - startX, endY - startY), 1.0f);
  const float across = Frame((x0 + x1) / 2, (y0 + y1) / 2).second;
  if (across < loAcross - kOnBarsAcross * length || across > hiAcross + kOnBarsAcross * length)
    return false;
  // Along the row the reading covers much of the stretch the pair was read on.
  const float a0 = Frame(x0, y0).first, a1 = Frame(x1, y1).first;
  const float overlap = std::min(std::max(a0, a1), hiAlong + length / 2) -
                        std::max(std::min(a0, a1), loAlong - length / 2);
  return overlap >= kOnBarsAlong * std::min(length, std::abs(a1 - a0));
}

bool TDataBarReader::taken(float x0, float y0, float x1, float y1, int side) const {
  const auto there = [&](const auto& other) { return other.used && other.OnBars(x0, y0, x1, y1); };
  return std::any_of(expandedPairs_.begin(), expandedPairs_.end(), there) ||
         std::any_of(limitedSeen_.begin(), limitedSeen_.end(), there) ||
         std::any_of(omniPairs_.begin(), omniPairs_.end(), [&](const auto& other) {
           return (side < 0 || other.pair.left == (side == 1)) && there(other);
         });
}

std::unique_ptr<TReadResult> TDataBarReader::addExpanded(const TExpandedPair& pair,
                                                         const TRowPlacement& placement) {
  const float x0 = placement.x + pair.start * placement.dx, y0 = placement.y + pair.start * placement.dy;
  const float x1 = placement.x + pair.end * placement.dx, y1 = placement.y + pair.end * placement.dy;
  for (auto& seen : expandedPairs_) {
    if (seen.pair == pair && SamePlace(seen, x0, y0, x1, y1)) {
      // Joined into symbols once seen twice, as DataBar pairs.
      seen.last = rows_;
      seen.Sighted(x0, y0, x1, y1);
      if (++seen.count != kSightings || seen.used) return nullptr;
      return assembleExpanded();
    }
  }
  expandedPairs_.push_back({pair, 1, x0, y0, x1, y1, false, rows_});
  expandedPairs_.back().Sighted(x0, y0, x1, y1);
  Bound(expandedPairs_);
  return nullptr;
}

std::unique_ptr<TReadResult> TDataBarReader::assembleExpanded() {
  // Candidates for each finder, the most often seen first.
  std::array<std::vector<TSeen<TExpandedPair>*>, 12> byFinder;
  // A reported symbol's pair keeps its place: other readings there are its misreadings.
  const auto misread = [&](const TSeen<TExpandedPair>& seen) {
    return std::any_of(expandedPairs_.begin(), expandedPairs_.end(), [&](const auto& other) {
      return other.used && other.pair.finder == seen.pair.finder &&
             SamePlace(other, seen.startX, seen.startY, seen.endX, seen.endY);
    });
  };
  for (auto& seen : expandedPairs_)
    if (seen.count >= kSightings && !seen.used && !misread(seen)) byFinder[seen.pair.finder].push_back(&seen);
  for (auto& list : byFinder)
    std::stable_sort(list.begin(), list.end(),
                     [](const auto* a, const auto* b) { return a->count > b->count; });
  int budget = kMaxAssemblies;
  std::array<TSeen<TExpandedPair>*, 11> chosen{};
  for (auto* first : byFinder[0]) {
    if (first->pair.rightValue < 0) continue;
    const int check = first->pair.leftValue;
    const int characters = check / 211 + 4;
    if (characters > 22) continue;
    const int pairs = (characters + 1) / 2;
    const auto& sequence = kSequences[static_cast<size_t>(pairs - 2)];
    const bool odd = characters % 2 == 1;
    chosen[0] = first;
    // Depth-first over the candidates of each position; true when a combination decodes.
    std::unique_ptr<TReadResult> result;
    const auto search = [&](auto& self, int position) -> bool {
      if (position == pairs) {
        int sum = 0;
        for (int j = 0; j < pairs; ++j) {
          sum += chosen[j]->pair.leftChecksum;
          if (!(odd && j == pairs - 1)) sum += chosen[j]->pair.rightChecksum;
        }
        if (sum % 211 != check % 211) return false;
        std::vector<bool> bits;
        for (int c = 1; c < characters; ++c) {
          const TExpandedPair& p = chosen[c / 2]->pair;
          const int value = c % 2 == 0 ? p.leftValue : p.rightValue;
          if (value < 0 || value >= 4096) return false;
          for (int b = 11; b >= 0; --b) bits.push_back((value >> b & 1) != 0);
        }
        auto text = DecodeExpandedBits(bits);
        if (!text) return false;
        last_.clear();
        for (int j = 0; j < pairs; ++j) {
          const TSeen<TExpandedPair>& seen = *chosen[j];
          last_.push_back({1, {}, seen.pair, {}, seen.startX, seen.startY, seen.endX, seen.endY,
                           seen.pair.rightValue < 0 ? 32 : 49});
        }
        result = Result<TSeen<TExpandedPair>>(std::move(*text), TBarcodeFormat::DATABAR_EXPANDED,
                                              {chosen.data(), static_cast<size_t>(pairs)});
        return true;
      }
      const bool needsRight = !(odd && position == pairs - 1);
      for (auto* candidate : byFinder[sequence[position]]) {
        if (needsRight != (candidate->pair.rightValue >= 0)) continue;
        if (--budget < 0) return false;
        chosen[position] = candidate;
        if (self(self, position + 1)) return true;
      }
      return false;
    };
    if (search(search, 1)) {
      for (int j = 0; j < pairs; ++j) chosen[j]->used = true;
      return result;
    }
    if (budget < 0) break;
  }
  return nullptr;
}

}  // namespace quillon
