#include "scan/LinearPasses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "core/DecodeHintType.h"

namespace quillon {
namespace {

// The fewest edges any linear symbol has (a short Code 39 or Codabar symbol, UPC-E: 30 and
// more); a line with fewer crosses no symbol and costs nothing more.
constexpr int kMinEdges = 24;
// A run this many narrow widths long is no element of a symbol (the widest are four
// modules) but a quiet zone or the paper around it.
constexpr float kGapModules = 6;
// The smallest turn of the grey signal taken for an edge, in grey levels: above the few
// levels of noise on the flat paper of a JPEG photo, below the contrast of faded print.
constexpr float kMinSwing = 10;
// The longest bit row handed to the readers.
constexpr int kMaxRowBits = 1 << 16;
// Offsets of a region's lines from its centre line, as parts of its half extent along the
// bars: the centre, then nearer either end (past a smudge or a fold across the middle),
// short of the ends, where a region found a block too long reaches past the bars. Then the
// turns tried, with the three central offsets: the region's direction comes from blocks of
// a few bars and may be off by a few degrees.
constexpr float kRegionOffsets[] = {0, 0.4f, -0.4f, 0.75f, -0.75f};
constexpr float kTurnedOffsets[] = {0, 0.4f, -0.4f};
constexpr float kRegionTurns[] = {0.05f, -0.05f};  // radians, about 3 degrees
// Lines on each side of a region's centre line when a stacked symbol's rows are wanted, and
// the further lines past the region's ends: its blocks may lie over one row only, and the
// rows beside it (a stacked symbol's short top row, over a third of the region's height
// past its end) have too few bars for a block of their own.
constexpr int kStackedLines = 10;
constexpr int kStackedBeyond = 5;
// Samples averaged across the bars for each point of a region's lines: over a third of a
// block (blocks hold a few bars, so this stays well within them), 3 to 40 pixels, at most 7
// samples spread over it.
constexpr float kAcrossPerBlock = 1.0f / 3;
constexpr float kMinAcross = 3, kMaxAcross = 40;
constexpr int kMaxAcrossSamples = 7;
// The line grid of the last pass: lines 15 degrees apart, so every symbol's bars lie within
// 7.5 degrees of crossing one square on (its widths then stretch by under 1 percent, evenly),
// and spaced a twentieth of the shorter side, at least 6 pixels: a symbol a twentieth of
// the image high is crossed at every angle.
constexpr int kGridDegrees = 15;
constexpr float kGridLinesAcross = 20, kMinGridSpacing = 6;
// The fewest edges along the centre of a region of bars: a region of a few blocks over the
// corner where two shapes meet has two or three.
constexpr int kMinRegionEdges = 8;
// The first symbol wanted, a region's span must cross more before its lines are read: a
// region over a symbol spans a few of its characters at least (two Code 128 characters have
// 12 edges), where the strips of print and texture that make regions of bar-like blocks in
// a photo cross 8 to 13, and each such region costs eleven lines across the image.
constexpr int kMinFirstRegionEdges = 12;

// Every symbol wanted, lines follow a region's centre line at this part of its block size
// along the bars as well: blocks are at least 12 pixels, the shortest bars of 1-pixel
// modules as high, so no symbol of a crowded label falls between two lines.
constexpr float kSweepPerBlock = 1.0f / 3;
constexpr float kMinSweepSpacing = 3;
// Those lines reach this many block sizes past the region's ends: blocks over a symbol's
// ends, part bars and part quiet zone, are no bar blocks.
constexpr float kSweepReachBlocks = 2;
// A read symbol's bars are followed along either side of the line that read it, in steps
// of this many narrow widths (at least 1.5 pixels), while a line beside it crosses between
// these parts of its edges: past the bars the paper, or another symbol's, make fewer or more.
constexpr float kFollowStepNarrow = 1.5f;
constexpr float kMinFollowStep = 1.5f;
constexpr float kFollowLeast = 0.75f, kFollowMost = 1.33f;
// The vote over the readings of one place (ReportVoted): the fewest readings electing a
// text, and how many times the readings of any other text there they must number.
constexpr int kMinVotes = 2;
constexpr int kVoteMargin = 3;
// UPC-E needs one more: its six digits from strokes of blurred text pass their parity
// pattern and check digit more often than the longer symbologies' do.
constexpr int kMinUPCEVotes = 3;
// Readings of one place lie this part of the longer one's length apart along them and at
// most across: a symbol's bars reach across to over half its length (EAN-13), but one place
// more or less costs only a repeat, dropped, where a neighbour taken in costs its vote.
constexpr float kPlaceAlong = 0.5f, kPlaceAcross = 0.2f;
// Two readings of one text lie this part of the longer one's length apart along them, and
// across them at most: lines at the top and the bottom of tall bars.
constexpr float kRepeatAlong = 0.5f, kRepeatAcross = 1.5f;
// Turns tried on a stretch of many edges that did not read (radians: 2 and 4 degrees either
// way), and how many narrow widths past its ends the turned line reaches.
constexpr float kStretchTurns[] = {0.035f, -0.035f, 0.07f, -0.07f};
constexpr float kStretchReach = 12;
// The unread stretches one scan tries turned, in the order the regions come (largest
// first): a crowded label's symbols under perspective need a few dozen, while the text and
// texture of a photo would have every swept line try its stretches.
constexpr int kMaxTurnedStretches = 48;
// Bars this fine (narrow runs in samples) have a second reading from the edges their ink
// gives, when every symbol is wanted (but retail symbols): below about 2.5 samples a module
// the midpoint crossings stray by a good part of a module.
constexpr float kMaxInkNarrow = 2.5f;
// Lines whose narrow runs are at most this many pixels, every symbol wanted, have their
// unread stretches read again from kFineSamples samples a pixel by cubic convolution, which
// keeps the dip of a narrow space that bilinear samples a pixel apart flatten; each of those
// samples averages kFineAcross points along the bars (fewer than a line's own: they cost
// sixteen pixels each).
constexpr float kMaxFineNarrow = 1.6f;
constexpr int kFineSamples = 2;
constexpr int kFineAcross = 3;
// A stretch whose fine samples show fewer edges is read no further: the symbols there have
// over 34 edges, fine text and module patterns mostly fewer.
constexpr int kMinFineEdges = 36;
// Fine readings one scan may spend, and those a region may spend before one of them reads a
// symbol: a crowded label's regions of fine bars read within their first few, while lines
// across small print try one after another in vain.
constexpr int kMaxFineStretches = 256;
constexpr int kFineTrials = 12;
// Its area reaches this many narrow widths past the middles of its outer guards: half a
// Code 128 stop pattern and a module more.
constexpr float kAreaEndsNarrow = 8;

bool Contains(TBarcodeFormat format, std::initializer_list<TBarcodeFormat> formats) {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

std::optional<TImageLine> LineThrough(int width, int height, float x, float y, float dx,
                                      float dy, TAcross across) {
  return ClipLine(width, height, x, y, dx, dy, across.Margin());
}

bool IsDataBar(TBarcodeFormat format) {
  return Contains(format, {TBarcodeFormat::DATABAR, TBarcodeFormat::DATABAR_EXPANDED,
                           TBarcodeFormat::DATABAR_LIMITED});
}

bool IsRetail(TBarcodeFormat format) {
  return Contains(format, {TBarcodeFormat::EAN_13, TBarcodeFormat::UPC_A, TBarcodeFormat::EAN_8,
                           TBarcodeFormat::UPC_E});
}

bool HasSupplement(const TReadResult& result) {
  return result.ResultMetaData() &&
         result.ResultMetaData()->contains(TResultMetadataType::UPC_EAN_EXTENSION);
}

// The part of line within reach of the sample nearest (x, y); nullopt when under 3 samples.
std::optional<TImageLine> Around(const TImageLine& line, float x, float y, float reach) {
  const float centre = (x - line.x) * line.dx + (y - line.y) * line.dy;
  const int first = std::max(0, static_cast<int>(std::floor(centre - reach)));
  const int last = std::min(line.count - 1, static_cast<int>(std::ceil(centre + reach)));
  if (last - first < 2) return std::nullopt;
  TImageLine part = line;
  part.x = line.X(static_cast<float>(first));
  part.y = line.Y(static_cast<float>(first));
  part.count = last - first + 1;
  return part;
}

// Reports a line's reading: confirmed readings go into the state. True when the state took it.
bool Report(TScanState& state, TLineAgreement& agreement, std::unique_ptr<TReadResult> result) {
  if (!result) return false;
  // A caller that names the supplements it allows wants them checked: a line that missed a
  // supplement (shorter bars, or past its end) cannot tell whether there is one.
  if (HasHint(state.Hints(), TDecodeHintType::ALLOWED_EAN_EXTENSIONS) &&
      IsRetail(result->BarcodeFormat()) && !HasSupplement(*result))
    return false;
  std::unique_ptr<TReadResult> confirmed = agreement.Offer(std::move(result), state.Hints());
  if (!confirmed) return false;
  state.Add(std::move(confirmed));
  return true;
}

// Reports a line's reading, but holds back a retail reading without a supplement while
// other lines may still cross one: the supplement's bars are shorter, and a line past their
// end misses it. True when the state took the reading.
bool ReportOrHold(TScanState& state, TLineAgreement& agreement,
                  std::unique_ptr<TReadResult> result,
                  std::vector<std::unique_ptr<TReadResult>>& held) {
  if (result && IsRetail(result->BarcodeFormat()) && !HasSupplement(*result)) {
    held.push_back(std::move(result));
    return false;
  }
  return Report(state, agreement, std::move(result));
}

// Reports the readings held back; one the state already holds with its supplement is dropped
// there as a repeat.
void ReportHeld(TScanState& state, TLineAgreement& agreement,
                std::vector<std::unique_ptr<TReadResult>>& held) {
  for (auto& result : held) Report(state, agreement, std::move(result));
  held.clear();
}

}  // namespace

std::pair<float, float> ReadingReach(const TImageLine& line, const TResultPoints& points) {
  float first = std::numeric_limits<float>::infinity();
  float last = -first;
  const float step2 = line.dx * line.dx + line.dy * line.dy;
  for (const TResultPointPtr& p : points) {
    const float t = ((p->x() - line.x) * line.dx + (p->y() - line.y) * line.dy) / step2;
    first = std::min(first, t);
    last = std::max(last, t);
  }
  return {first, last};
}

namespace {

// The stretch of line between the points of a reading, farthest apart along it, or
// nullopt when they are under 3 samples apart.
std::optional<TImageLine> ReadStretch(const TImageLine& line, const TResultPoints& points) {
  const auto [first, last] = ReadingReach(line, points);
  if (!(last - first >= 2)) return std::nullopt;
  TImageLine stretch = line;
  stretch.x = line.X(first);
  stretch.y = line.Y(first);
  stretch.count = static_cast<int>(last - first) + 1;
  return stretch;
}

// The area of the symbol that line read with these points: its bars followed to either side
// of the line while lines beside it cross about as many edges as the line did. Unknown
// (nullopt) when the points lie too close together or hold too few edges.
std::optional<TSymbolArea> ReadArea(TLineScanner& scanner, const TImageLine& line,
                                    const TResultPoints& points, TAcross across) {
  const std::optional<TImageLine> stretch = ReadStretch(line, points);
  if (!stretch) return std::nullopt;
  const int width = scanner.Grey().width;
  const int height = scanner.Grey().height;
  const int edges = scanner.CountEdges(*stretch, across);
  // Too few edges between the points (the line leaving the bars, or masks beside): the
  // narrow width and the bars' reach would be of something else.
  if (edges < kMinEdges) return std::nullopt;
  const float narrow = std::max(1.0f, scanner.LastNarrow());
  const float step = std::max(kMinFollowStep, kFollowStepNarrow * narrow);
  const float reach = std::max(static_cast<float>(stretch->count), 40 * narrow);
  const float margin = across.Margin();
  float extent[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    const float nx = side == 0 ? -line.dy : line.dy;
    const float ny = side == 0 ? line.dx : -line.dx;
    for (float offset = step; offset <= reach; offset += step) {
      TImageLine beside = *stretch;
      beside.x += nx * offset;
      beside.y += ny * offset;
      const float endX = beside.X(static_cast<float>(beside.count - 1));
      const float endY = beside.Y(static_cast<float>(beside.count - 1));
      if (std::min({beside.x, beside.y, endX, endY}) < margin ||
          std::max(beside.x, endX) > width - 1 - margin ||
          std::max(beside.y, endY) > height - 1 - margin)
        break;
      const int count = scanner.CountEdges(beside, across);
      if (count < kFollowLeast * edges || count > kFollowMost * edges) break;
      extent[side] = offset;
    }
  }
  const float middle = (stretch->count - 1) / 2.0f;
  const float shift = (extent[0] - extent[1]) / 2;
  TSymbolArea area;
  area.x = stretch->X(middle) - line.dy * shift;
  area.y = stretch->Y(middle) + line.dx * shift;
  area.ux = line.dx;
  area.uy = line.dy;
  area.halfLength = middle + kAreaEndsNarrow * narrow;
  area.halfHeight = (extent[0] + extent[1]) / 2 + step / 2;
  return area;
}

// True when the state holds this reading's symbol already: the same format and text (or,
// for symbologies without a fixed length, a text holding this one), the middles of the two
// within the longer one's length (or kRepeatAlong of it along and kRepeatAcross across). Lines
// at either end of a symbol's bars, or lines of two regions over it, give points further
// apart than the state asks.
bool Repeats(const TScanState& state, const TReadResult& result) {
  const auto middle = [](const TReadResult& r, float& x, float& y, float& length) {
    const TResultPoints& points = r.ResultPoints();
    if (points.size() < 2) return false;
    x = (points.front()->x() + points.back()->x()) / 2;
    y = (points.front()->y() + points.back()->y()) / 2;
    length = std::hypot(points.back()->x() - points.front()->x(),
                        points.back()->y() - points.front()->y());
    return true;
  };
  float x, y, length;
  if (!middle(result, x, y, length) || length <= 0) return false;
  const TResultPoints& points = result.ResultPoints();
  const float ux = (points.back()->x() - points.front()->x()) / length;
  const float uy = (points.back()->y() - points.front()->y()) / length;
  // Part of an ITF, Code 39 or Codabar symbol reads as a shorter one of its own.
  const bool parts = Contains(result.BarcodeFormat(), {TBarcodeFormat::ITF, TBarcodeFormat::CODE_39,
                                                       TBarcodeFormat::CODABAR});
  for (const auto& other : state.Results()) {
    float ox, oy, otherLength;
    const bool text = parts ? other->Text().find(result.Text()) != std::string::npos
                            : other->Text() == result.Text();
    if (other->BarcodeFormat() != result.BarcodeFormat() || !text ||
        !middle(*other, ox, oy, otherLength))
      continue;
    // Or nearly in line across it: a symbol's bars may stand taller than it is long.
    const float longer = std::max(length, otherLength);
    const float along = std::abs((ox - x) * ux + (oy - y) * uy);
    const float across = std::abs((oy - y) * ux - (ox - x) * uy);
    if (std::hypot(ox - x, oy - y) <= longer ||
        (along <= kRepeatAlong * longer && across <= kRepeatAcross * longer))
      return true;
  }
  return false;
}

// Reports a reading of line as Report does and, once the state took it, masks its area.
// True when reported.
bool ReportAndMask(TScanState& state, TLineAgreement& agreement, TLineScanner& scanner,
                   TReadMask& mask, const TImageLine& line, TAcross across,
                   std::unique_ptr<TReadResult> result) {
  const TResultPoints points = result->ResultPoints();
  if (Repeats(state, *result) || !Report(state, agreement, std::move(result))) return false;
  if (auto area = ReadArea(scanner, line, points, across)) mask.Add(*area);
  return true;
}

// A reading held for the vote at its region's end, with the line that read it.
struct THeldReading {
  std::unique_ptr<TReadResult> result;
  TImageLine line;
  TAcross across;
};

// Reports the held readings by vote: the readings of one place (their middles within
// kPlaceAlong of the longer one's length along it and kPlaceAcross across) elect the text most of them give, when at least kMinVotes do and
// kVoteMargin times as many as give any other text there. The symbologies held have checks
// a misreading passes now and then; across the many lines of a crowded label's region one
// such misreading repeats, while a symbol itself is read the same way on most lines.
void ReportVoted(TScanState& state, TLineScanner& scanner, TReadMask& mask,
                 std::vector<THeldReading>& held) {
  struct TPlace {
    float x, y, dx, dy, length;
  };
  std::vector<TPlace> places;
  std::vector<size_t> placeOf;
  for (const THeldReading& h : held) {
    const auto [first, last] = ReadingReach(h.line, h.result->ResultPoints());
    const float middle = (first + last) / 2;
    const TPlace place{h.line.X(middle), h.line.Y(middle), h.line.dx, h.line.dy, last - first};
    size_t index = places.size();
    for (size_t k = 0; k < places.size(); ++k) {
      // Along the reading and across it: the symbol beside or above is no place of this one.
      const float longer = std::max(places[k].length, place.length);
      const float ox = place.x - places[k].x;
      const float oy = place.y - places[k].y;
      const float along = std::abs(ox * places[k].dx + oy * places[k].dy);
      const float across = std::abs(oy * places[k].dx - ox * places[k].dy);
      if (along <= longer * kPlaceAlong && across <= longer * kPlaceAcross) {
        index = k;
        break;
      }
    }
    if (index == places.size()) places.push_back(place);
    placeOf.push_back(index);
  }
  const auto same = [&](size_t a, size_t b) {
    return held[a].result->BarcodeFormat() == held[b].result->BarcodeFormat() &&
           held[a].result->Text() == held[b].result->Text();
  };
  std::vector<size_t> elected;
  for (size_t place = 0; place < places.size(); ++place) {
    // The readings of this place: the most common text and the count of the next.
    size_t winner = held.size();
    int most = 0, second = 0;
    for (size_t a = 0; a < held.size(); ++a) {
      if (placeOf[a] != place) continue;
      bool counted = false;
      for (size_t b = 0; b < a && !counted; ++b) counted = placeOf[b] == place && same(a, b);
      if (counted) continue;
      int votes = 0;
      for (size_t b = a; b < held.size(); ++b) votes += placeOf[b] == place && same(a, b);
      if (votes > most) {
        second = most;
        most = votes;
        winner = a;
      } else {
        second = std::max(second, votes);
      }
    }
    if (winner == held.size() || most < kMinVotes || most < kVoteMargin * second) continue;
    if (held[winner].result->BarcodeFormat() == TBarcodeFormat::UPC_E && most < kMinUPCEVotes)
      continue;
    elected.push_back(winner);
  }
  // Longer texts first, so that part of a symbol elected at a place of its own repeats it.
  std::stable_sort(elected.begin(), elected.end(), [&](size_t a, size_t b) {
    return held[a].result->Text().size() > held[b].result->Text().size();
  });
  for (size_t winner : elected) {
    THeldReading& chosen = held[winner];
    const TPlace& place = places[placeOf[winner]];
    // A caller that names the supplements it allows wants them checked (as Report does).
    // Bars of a symbol read meanwhile (its area masked) read as another symbology's.
    if ((HasHint(state.Hints(), TDecodeHintType::ALLOWED_EAN_EXTENSIONS) &&
         IsRetail(chosen.result->BarcodeFormat())) ||
        Repeats(state, *chosen.result) || mask.Covers(place.x, place.y))
      continue;
    const TResultPoints points = chosen.result->ResultPoints();
    state.Add(std::move(chosen.result));
    if (auto area = ReadArea(scanner, chosen.line, points, chosen.across)) mask.Add(*area);
  }
}

// Lines through a region along the bars, kSweepPerBlock of a block apart from its centre
// line outwards, each reaching kSweepReachBlocks past the region's ends.
std::vector<TImageLine> SweepLines(const TBarRegion& region, int width, int height,
                                   TAcross across) {
  std::vector<TImageLine> lines;
  const float spacing = std::max(kMinSweepSpacing, region.blockSize * kSweepPerBlock);
  const float reach = region.halfAlong + kSweepReachBlocks * region.blockSize;
  for (int k = 1; k * spacing <= region.halfAcross; ++k) {
    for (int side : {1, -1}) {
      const float offset = side * k * spacing;
      const float x = region.x - region.dy * offset;
      const float y = region.y + region.dx * offset;
      const auto line = LineThrough(width, height, x, y, region.dx, region.dy, across);
      if (!line) continue;
      if (auto part = Around(*line, x, y, reach)) lines.push_back(*part);
    }
  }
  return lines;
}

// Every symbol of one region: its lines, then lines swept along its bars, each read for
// every symbol it crosses; a symbol read is masked so that later lines look past it.
// turnBudget counts down the unread stretches the scan may still try turned.
void ScanRegionForAll(TScanState& state, TLineScanner& scanner, TLineAgreement& agreement,
                      TReadMask& mask, const TBarRegion& region, TAcross across,
                      int& turnBudget, std::vector<THeldReading>& held) {
  // The region's span at its lines' offsets: on a crowded label its centre may lie between
  // symbols.
  const bool edges = std::any_of(std::begin(kRegionOffsets), std::end(kRegionOffsets), [&](float offset) {
    const float x = region.x - region.dy * offset * region.halfAcross;
    const float y = region.y + region.dx * offset * region.halfAcross;
    const auto line = LineThrough(state.Width(), state.Height(), x, y, region.dx, region.dy, across);
    const auto span = line ? Around(*line, x, y, region.halfAlong) : std::nullopt;
    return span && scanner.CountEdges(*span, across) >= kMinRegionEdges;
  });
  if (!edges) return;
  scanner.StartRegion();
  std::vector<TImageLine> lines = RegionLines(region, state.Width(), state.Height(), across);
  const size_t regionLines = lines.size();
  const std::vector<TImageLine> sweep = SweepLines(region, state.Width(), state.Height(), across);
  lines.insert(lines.end(), sweep.begin(), sweep.end());
  bool bars = false;  // a line so far crossed edges enough for a symbol
  std::vector<std::unique_ptr<TReadResult>> results;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The region's own lines with too few edges for any symbol: bars of a few strokes, no
    // symbol. (On a crowded label the centre line may pass between symbols.)
    if (i == regionLines && !bars) break;
    scanner.DecodeEvery(lines[i], across, results);
    bars = bars || scanner.LastEdges() >= kMinEdges || mask.Covers(region.x, region.y);
    const auto take = [&](const TImageLine& line) {
      for (auto& result : results) {
        if (NeedsAgreement(*result, state.Hints()) && !HasSupplement(*result)) {
          held.push_back({std::move(result), line, across});
          continue;
        }
        ReportAndMask(state, agreement, scanner, mask, line, across, std::move(result));
      }
    };
    take(lines[i]);
    // Stretches of many edges left unread: under perspective a symbol's bars turn a few
    // degrees from the region's, and a line turned with them reads it.
    const std::vector<TUnreadStretch> unread = scanner.LastUnread();
    for (const TUnreadStretch& stretch : unread) {
      if (turnBudget <= 0) break;
      --turnBudget;
      for (float turn : kStretchTurns) {
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        const float dx = lines[i].dx * c - lines[i].dy * s;
        const float dy = lines[i].dx * s + lines[i].dy * c;
        const auto full = LineThrough(state.Width(), state.Height(), stretch.x, stretch.y, dx, dy, across);
        const auto part = full ? Around(*full, stretch.x, stretch.y, stretch.half + kStretchReach * scanner.LastNarrow()) : std::nullopt;
        if (!part) continue;
        scanner.DecodeEvery(*part, across, results);
        const bool read = !results.empty();
        take(*part);
        if (read && scanner.LastUnread().empty()) break;
      }
    }
  }
  if (scanner.DataBarPending())
    for (const auto& [line, lineAcross] : StackedRegionLines(region, state.Width(), state.Height(), across)) {
      auto result = scanner.Decode(line, lineAcross);
      if (result && IsDataBar(result->BarcodeFormat())) Report(state, agreement, std::move(result));
    }
}

}  // namespace

TLineScanner::TLineScanner(const TScanState& state)
    : state_(state), matrix_(state.Luminance()->Matrix()), fineBudget_(kMaxFineStretches) {
  grey_ = TGreyView{matrix_->data(), state.Width(), state.Height()};
}

void TLineScanner::sample(const TImageLine& line, TAcross across) {
  SampleLine(grey_, line, across, profile_);
  if (mask_ && !mask_->Empty()) mask_->Flatten(line, profile_);
  FindBarEdges(profile_, kMinSwing, edges_);
  edgeCount_ = static_cast<int>(edges_.size());
  narrow_ = NarrowRunWidth(edges_);
}

bool TLineScanner::BesideMask(const TImageLine& line, const TReadResult& result,
                              float narrow) const {
  if (!mask_ || mask_->Empty()) return false;
  const auto [first, last] = ReadingReach(line, result.ResultPoints());
  const float reach = kAreaEndsNarrow * narrow;
  return mask_->Covers(line.X(first - reach), line.Y(first - reach)) ||
         mask_->Covers(line.X(last + reach), line.Y(last + reach));
}

std::unique_ptr<TReadResult> TLineScanner::Decode(const TImageLine& line, TAcross across) {
  decode(line, across, false, first_);
  return first_.empty() ? nullptr : std::move(first_.front());
}

void TLineScanner::DecodeEvery(const TImageLine& line, TAcross across,
                               std::vector<std::unique_ptr<TReadResult>>& results) {
  decode(line, across, true, results);
}

void TLineScanner::decode(const TImageLine& line, TAcross across, bool every,
                          std::vector<std::unique_ptr<TReadResult>>& results) {
  results.clear();
  unread_.clear();
  sample(line, across);
  if (static_cast<int>(edges_.size()) < kMinEdges) return;
  if (!reader_) {
    reader_ = std::make_unique<TMultiFormatOneDReader>(state_.Hints());
#ifndef QUILLON_NO_DATABAR
    databar_ = std::make_unique<TDataBarReader>(state_.Hints());
    if (!databar_->Enabled()) databar_.reset();
#endif
  }
  readStretches(line, every, {}, results);
  if (results.empty() && databar_) {
    const int scale = BarRowScale(NarrowRunWidth(edges_), line.count, kMaxRowBits);
    if (auto result = decodeDataBar(line, across, scale)) results.push_back(std::move(result));
  }
  // Every symbol wanted, fine bars left unread are read again, each stretch from the line
  // sampled at fractions of a pixel by cubic convolution.
  if (!every || unread_.empty() || narrow_ > kMaxFineNarrow) return;
  const std::vector<TUnreadStretch> coarse = std::move(unread_);
  const float narrow = narrow_;
  unread_.clear();
  const int fineCount = std::min(across.count, kFineAcross);
  const TAcross fineAcross{fineCount, across.spacing * (across.count - 1) / std::max(1, fineCount - 1)};
  for (const TUnreadStretch& stretch : coarse) {
    const auto part = Around(line, stretch.x, stretch.y, stretch.half + kStretchReach * narrow);
    if (!part || fineBudget_ <= 0 || (!regionFineRead_ && regionFineFails_ >= kFineTrials)) {
      unread_.push_back(stretch);
      continue;
    }
    --fineBudget_;
    TImageLine fine = *part;
    fine.dx /= kFineSamples;
    fine.dy /= kFineSamples;
    fine.count = (part->count - 1) * kFineSamples + 1;
    SampleLineCubic(grey_, fine, fineAcross, profile_);
    if (mask_ && !mask_->Empty()) mask_->Flatten(fine, profile_);
    FindBarEdges(profile_, kMinSwing, edges_);
    const size_t before = results.size();
    if (static_cast<int>(edges_.size()) >= kMinFineEdges)
      readStretches(fine, every, {&stretch, 1}, results);
    else
      unread_.push_back(stretch);
    if (results.size() > before)
      regionFineRead_ = true;
    else
      ++regionFineFails_;
  }
  narrow_ = narrow;
}

void TLineScanner::readStretches(const TImageLine& line, bool every,
                                 std::span<const TUnreadStretch> within,
                                 std::vector<std::unique_ptr<TReadResult>>& results) {
  inkEdges_.clear();
  const float narrow = NarrowRunWidth(edges_);
  const float step = std::hypot(line.dx, line.dy);
  narrow_ = narrow * step;
  const int scale = BarRowScale(narrow, line.count, kMaxRowBits);
  GroupEdges(edges_, line.count, kGapModules * narrow, kMinEdges, groups_);
  if (groups_.empty()) groups_.push_back({0, edges_.size() - 1, 0, static_cast<float>(line.count)});
  const std::span<const TBarEdge> edges(edges_);
  for (const TEdgeGroup& group : groups_) {
    const float middle = (group.from + group.to) / 2;
    const float mx = line.X(middle), my = line.Y(middle);
    // Only the stretches asked for: their middles within one of them.
    if (!within.empty() && std::none_of(within.begin(), within.end(), [&](const TUnreadStretch& u) {
          return std::abs((mx - u.x) * line.dx + (my - u.y) * line.dy) <= u.half * step;
        }))
      continue;
    // Read forward from the stretch's quiet zone to the line's end, and backward from its
    // other quiet zone to the line's start, so that a supplement after the symbol stays in.
    // Each row takes in the run beyond the quiet zone: a row ending at the quiet zone would
    // give a reader its end, which it takes for paper however short the quiet zone.
    size_t head = group.first;
    float start = group.from;
    if (group.first >= 1) {
      head = group.first - 1;
      start = group.first >= 2 ? edges[group.first - 2].position : 0;
    }
    size_t tail = group.last;
    int behind = std::min(line.count, static_cast<int>(std::ceil(group.to)));
    if (group.last + 1 < edges.size()) {
      tail = group.last + 1;
      behind = group.last + 2 < edges.size()
                   ? std::min(line.count, static_cast<int>(std::ceil(edges[group.last + 2].position)))
                   : line.count;
    }
    const int ahead = line.count - static_cast<int>(start);
    // Every symbol wanted, each stretch keeps only the symbol that starts (or, read
    // backward, ends) in it: another stretch's symbol is read there, and one read past here
    // would hide this stretch's own, readable only backward.
    const auto inGroup = [&](const std::unique_ptr<TReadResult>& reading, bool reversed) {
      if (!every || !reading) return true;
      const auto [first, last] = ReadingReach(line, reading->ResultPoints());
      const float end = reversed ? last : first;
      return end >= group.from - 1 && end <= group.to + 1;
    };
    const auto read = [&](std::span<const TBarEdge> from) {
      auto reading = decodeRow(line, from.subspan(head), start, ahead, scale, false);
      if (!inGroup(reading, false)) reading = nullptr;
      if (!reading) {
        reading = decodeRow(line, from.first(tail + 1), 0, behind, scale, true);
        if (!inGroup(reading, true)) reading = nullptr;
      }
      return reading;
    };
    auto result = read(edges);
    // Every symbol wanted, fine bars get a second reading from the edges their ink gives.
    if (!result && every && narrow <= kMaxInkNarrow) {
      if (inkEdges_.empty()) {
        inkEdges_ = edges_;
        InkEdges(profile_, inkEdges_);
      }
      result = read(inkEdges_);
      // Retail digits differ by a module's part, the ink's edges move by as much, and their
      // one check digit lets a wrong digit pair through: they read from the crossings alone.
      if (result && IsRetail(result->BarcodeFormat())) result = nullptr;
    }
    if (!result) {
      if (every) unread_.push_back({mx, my, (group.to - group.from) / 2 * step});
      continue;
    }
    if (every && BesideMask(line, *result, narrow)) continue;
    // A forward reading reaches past its stretch: a later one may give the same symbol, which
    // must not count as a second line's agreement.
    const bool repeat = std::any_of(results.begin(), results.end(), [&](const auto& other) {
      return other->BarcodeFormat() == result->BarcodeFormat() && other->Text() == result->Text();
    });
    if (!repeat) results.push_back(std::move(result));
    if (!every) return;
  }
}

bool TLineScanner::DataBarPending() const {
#ifndef QUILLON_NO_DATABAR
  return databar_ && databar_->Pending();
#else
  return false;
#endif
}

std::unique_ptr<TReadResult> TLineScanner::decodeDataBar([[maybe_unused]] const TImageLine& line,
                                                         [[maybe_unused]] TAcross across,
                                                         [[maybe_unused]] int scale) {
#ifdef QUILLON_NO_DATABAR
  return nullptr;  // a build without the DataBar reader never makes databar_
#else
  FillBarRow(edges_, 0, line.count, scale, row_);
  TRowPlacement placement{line.x, line.y, line.dx / scale, line.dy / scale};
  std::unique_ptr<TReadResult> result = databar_->DecodeRow(row_, placement);
  if (!result) return result;
  // Lines beside this one, as far as they still show the symbol, give its box; their own
  // buffers keep this line's edges for the caller.
  const float margin = across.Margin();
  const auto inside = [&](float x, float y) {
    return x >= margin && y >= margin && x <= state_.Width() - 1 - margin && y <= state_.Height() - 1 - margin;
  };
  databar_->Box(*result, placement, [&](const TRowPlacement& beside, TBitArray& row) {
    const TImageLine shifted{beside.x, beside.y, line.dx, line.dy, line.count};
    if (!inside(shifted.X(0), shifted.Y(0)) || !inside(shifted.X(line.count - 1), shifted.Y(line.count - 1)))
      return false;
    SampleLine(grey_, shifted, across, boxProfile_);
    if (mask_ && !mask_->Empty()) mask_->Flatten(shifted, boxProfile_);
    FindBarEdges(boxProfile_, kMinSwing, boxEdges_);
    FillBarRow(boxEdges_, 0, line.count, scale, row);
    return true;
  });
  if (result->ResultPoints().size() < 2) return result;
  // The first two points run along the symbol's first row in reading order.
  const TResultPoint& start = *result->ResultPoints()[0];
  const TResultPoint& end = *result->ResultPoints()[1];
  const double degrees = std::atan2(end.y() - start.y(), end.x() - start.x()) * 180 / std::numbers::pi;
  result->putMetadata(TResultMetadataType::ORIENTATION,
                      (static_cast<int>(std::lround(degrees)) + 360) % 360);
  return result;
#endif
}

std::unique_ptr<TReadResult> TLineScanner::decodeRow(const TImageLine& line,
                                                     std::span<const TBarEdge> edges,
                                                     float from, int count, int scale,
                                                     bool reversed) {
  FillBarRow(edges, from, count, scale, row_);
  if (reversed) row_.Reverse();
  std::unique_ptr<TReadResult> result = reader_->DecodeRow(0, row_, state_.Hints());
  if (!result) return nullptr;
  const float size = static_cast<float>(row_.Size());
  TResultPoints points;
  for (const TResultPointPtr& p : result->ResultPoints()) {
    if (!p) continue;
    const float t = from + (reversed ? size - p->x() : p->x()) / scale;
    points.push_back(std::make_shared<TResultPoint>(line.X(t), line.Y(t)));
  }
  result->setResultPoints(std::move(points));
  const float dx = reversed ? -line.dx : line.dx;
  const float dy = reversed ? -line.dy : line.dy;
  int degrees = static_cast<int>(std::lround(std::atan2(dy, dx) * 180 / std::numbers::pi));
  result->putMetadata(TResultMetadataType::ORIENTATION, (degrees + 360) % 360);
  return result;
}

int TLineScanner::CountEdges(const TImageLine& line, TAcross across) {
  sample(line, across);
  return static_cast<int>(edges_.size());
}

bool NeedsAgreement(const TReadResult& result, const THintDictionary* hints) {
  const TBarcodeFormat format = result.BarcodeFormat();
  if (format == TBarcodeFormat::CODE_39)
    return !HasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
  return Contains(format, {TBarcodeFormat::ITF, TBarcodeFormat::EAN_8, TBarcodeFormat::UPC_E,
                           TBarcodeFormat::CODABAR, TBarcodeFormat::EAN_13,
                           TBarcodeFormat::UPC_A});
}

std::unique_ptr<TReadResult> TLineAgreement::Offer(std::unique_ptr<TReadResult> result,
                                                   const THintDictionary* hints) {
  if (!result) return result;
  // DataBar readings join the pairs of many lines already, and come once a symbol.
  const bool wait = NeedsAgreement(*result, hints) || (every_ && !IsDataBar(result->BarcodeFormat()));
  if (!wait) return result;
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if ((*it)->BarcodeFormat() != result->BarcodeFormat() || (*it)->Text() != result->Text())
      continue;
    std::unique_ptr<TReadResult> first = std::move(*it);
    pending_.erase(it);
    return first;
  }
  pending_.push_back(std::move(result));
  return nullptr;
}

TAcross RegionAcross(const TBarRegion& region) {
  // Longer averages for larger blocks (larger images); the samples further apart on large
  // images, an odd number of them so that one lies on the line.
  const float length = std::clamp(region.blockSize * kAcrossPerBlock, kMinAcross, kMaxAcross);
  const int count = std::min(kMaxAcrossSamples, static_cast<int>(length)) | 1;
  return TAcross{count, std::max(1.0f, length / count)};
}

std::optional<TImageLine> RegionSpan(const TBarRegion& region, int width, int height,
                                     TAcross across) {
  const auto line = LineThrough(width, height, region.x, region.y, region.dx, region.dy, across);
  if (!line) return std::nullopt;
  return Around(*line, region.x, region.y, region.halfAlong);
}

std::vector<TImageLine> RegionLines(const TBarRegion& region, int width, int height,
                                    TAcross across) {
  std::vector<TImageLine> lines;
  const auto add = [&](float offset, float turn) {
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const float dx = region.dx * c - region.dy * s;
    const float dy = region.dx * s + region.dy * c;
    // Along the bars: the perpendicular of the region's direction.
    const float x = region.x - region.dy * offset * region.halfAcross;
    const float y = region.y + region.dx * offset * region.halfAcross;
    if (auto line = LineThrough(width, height, x, y, dx, dy, across)) lines.push_back(*line);
  };
  for (float offset : kRegionOffsets) add(offset, 0);
  for (float turn : kRegionTurns)
    for (float offset : kTurnedOffsets) add(offset, turn);
  return lines;
}

std::vector<TAcrossLine> StackedRegionLines(const TBarRegion& region, int width, int height,
                                            TAcross across) {
  constexpr TAcross kThin{1, 1};
  std::vector<TAcrossLine> lines;
  for (int k = -kStackedLines - kStackedBeyond; k <= kStackedLines + kStackedBeyond; ++k) {
    // Out to 0.95 of the half extent in even steps, then at twice the step to 1.95.
    const int beyond = std::max(0, std::abs(k) - kStackedLines);
    const float offset = (0.95f * (std::abs(k) - beyond) / kStackedLines + 0.2f * beyond) * (k < 0 ? -1 : 1);
    const float x = region.x - region.dy * offset * region.halfAcross;
    const float y = region.y + region.dx * offset * region.halfAcross;
    const auto line = LineThrough(width, height, x, y, region.dx, region.dy, across);
    if (line) lines.push_back({*line, across});
    // The line's ends against twice the region's extent along it (its blocks may cover part
    // of the symbol), and a block.
    const float reach = 2 * region.halfAlong + static_cast<float>(region.blockSize);
    const float start = line ? (line->x - x) * region.dx + (line->y - y) * region.dy : 0;
    if (line && start < -reach && start + static_cast<float>(line->count - 1) > reach) continue;
    const auto thin = LineThrough(width, height, x, y, region.dx, region.dy, kThin);
    if (thin && (!line || thin->count > line->count + 2)) lines.push_back({*thin, kThin});
  }
  return lines;
}

void ScanBarRegions(TScanState& state) {
  TLineScanner scanner(state);
  const std::vector<TBarRegion> regions = FindBarRegions(scanner.Grey());
  // Every symbol wanted, many lines cross each symbol, and a second one's agreement keeps out
  // the misreadings that pass a symbology's check by chance.
  TLineAgreement agreement(state.WantAll());
  TReadMask mask;
  if (state.WantAll()) scanner.SetMask(&mask);
  int turnBudget = kMaxTurnedStretches;
  // Every symbol wanted, the readings held for a vote from all regions: a symbol split
  // between two regions is elected whole before its parts.
  std::vector<THeldReading> voted;
  for (const TBarRegion& region : regions) {
    const TAcross across = RegionAcross(region);
    if (state.WantAll()) {
      ScanRegionForAll(state, scanner, agreement, mask, region, across, turnBudget, voted);
      continue;
    }
    const auto span = RegionSpan(region, state.Width(), state.Height(), across);
    if (!span || scanner.CountEdges(*span, across) < kMinFirstRegionEdges) continue;
    std::vector<std::unique_ptr<TReadResult>> held;
    bool reported = false;
    const std::vector<TImageLine> lines = RegionLines(region, state.Width(), state.Height(), across);
    for (const TImageLine& line : lines) {
      auto result = scanner.Decode(line, across);
      // A centre line with too few edges for any symbol: bars of a few strokes, no symbol.
      if (!result && &line == &lines.front() && scanner.LastEdges() < kMinEdges) break;
      if (ReportOrHold(state, agreement, std::move(result), held)) {
        reported = true;
        break;
      }
    }
    // Part of a stacked symbol seen: its other rows lie between the lines tried so far.
    if (!reported && scanner.DataBarPending()) {
      for (const auto& [line, lineAcross] : StackedRegionLines(region, state.Width(), state.Height(), across)) {
        auto result = scanner.Decode(line, lineAcross);
        // These lines are there for the stacked symbol's other rows. Other symbols were offered
        // the region's own lines, which hold a lone reading for a second one; taking a retail
        // reading here without that agreement let bars of another symbology read as UPC-E.
        if (result && !IsDataBar(result->BarcodeFormat())) continue;
        if (Report(state, agreement, std::move(result))) {
          reported = true;
          break;
        }
      }
    }
    if (!reported) ReportHeld(state, agreement, held);
    if (state.Satisfied()) return;
  }
  ReportVoted(state, scanner, mask, voted);
}

void ScanLineGrid(TScanState& state) {
  if (!HasHint(state.Hints(), TDecodeHintType::TRY_HARDER)) return;
  constexpr TAcross kAcross{3, 1};
  const int width = state.Width();
  const int height = state.Height();
  const float spacing = std::max(kMinGridSpacing, std::min(width, height) / kGridLinesAcross);
  const float cx = width / 2.0f;
  const float cy = height / 2.0f;
  const float reach = std::hypot(cx, cy);
  TLineScanner scanner(state);
  TLineAgreement agreement;
  std::vector<std::unique_ptr<TReadResult>> held;
  for (int degrees = 0; degrees < 180; degrees += kGridDegrees) {
    const float angle = degrees * static_cast<float>(std::numbers::pi) / 180;
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    // From the centre outwards, alternating sides.
    for (int k = 0; k * spacing <= reach; ++k) {
      for (int side : {1, -1}) {
        if (k == 0 && side < 0) continue;
        const float offset = side * k * spacing;
        const auto line = LineThrough(width, height, cx - dy * offset, cy + dx * offset, dx, dy,
                                      kAcross);
        if (!line) continue;
        ReportOrHold(state, agreement, scanner.Decode(*line, kAcross), held);
        if (state.Satisfied()) return;
      }
    }
  }
  ReportHeld(state, agreement, held);
}

}  // namespace quillon
