#include "scan/LinearPasses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
// Lines on each side of a region's centre line when a stacked symbol's rows are wanted.
constexpr int kStackedLines = 10;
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

TLineScanner::TLineScanner(const TScanState& state)
    : state_(state), matrix_(state.Luminance()->Matrix()) {
  grey_ = TGreyView{matrix_->data(), state.Width(), state.Height()};
}

std::unique_ptr<TReadResult> TLineScanner::Decode(const TImageLine& line, TAcross across) {
  SampleLine(grey_, line, across, profile_);
  FindBarEdges(profile_, kMinSwing, edges_);
  if (static_cast<int>(edges_.size()) < kMinEdges) return nullptr;
  const float narrow = NarrowRunWidth(edges_);
  const int scale = BarRowScale(narrow, line.count, kMaxRowBits);
  if (!reader_) {
    reader_ = std::make_unique<TMultiFormatOneDReader>(state_.Hints());
    databar_ = std::make_unique<TDataBarReader>(state_.Hints());
    if (!databar_->Enabled()) databar_.reset();
  }
  GroupEdges(edges_, line.count, kGapModules * narrow, kMinEdges, groups_);
  if (groups_.empty()) groups_.push_back({0, edges_.size() - 1, 0, static_cast<float>(line.count)});
  const std::span<const TBarEdge> edges(edges_);
  for (const TEdgeGroup& group : groups_) {
    // Read forward from the stretch's quiet zone to the line's end, and backward from its
    // other quiet zone to the line's start, so that a supplement after the symbol stays in.
    const int ahead = line.count - static_cast<int>(group.from);
    if (auto result = decodeRow(line, edges.subspan(group.first), group.from, ahead, scale, false))
      return result;
    const int behind = std::min(line.count, static_cast<int>(std::ceil(group.to)));
    if (auto result = decodeRow(line, edges.first(group.last + 1), 0, behind, scale, true))
      return result;
  }
  return databar_ ? decodeDataBar(line, scale) : nullptr;
}

std::unique_ptr<TReadResult> TLineScanner::decodeDataBar(const TImageLine& line, int scale) {
  FillBarRow(edges_, 0, line.count, scale, row_);
  TRowPlacement placement{line.x, line.y, line.dx / scale, line.dy / scale};
  std::unique_ptr<TReadResult> result = databar_->DecodeRow(row_, placement);
  if (!result || result->ResultPoints().size() < 2) return result;
  // The first two points run along the symbol's first row in reading order.
  const TResultPoint& start = *result->ResultPoints()[0];
  const TResultPoint& end = *result->ResultPoints()[1];
  const double degrees = std::atan2(end.y() - start.y(), end.x() - start.x()) * 180 / std::numbers::pi;
  result->putMetadata(TResultMetadataType::ORIENTATION,
                      (static_cast<int>(std::lround(degrees)) + 360) % 360);
  return result;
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
  SampleLine(grey_, line, across, profile_);
  FindBarEdges(profile_, kMinSwing, edges_);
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
  if (!result || !NeedsAgreement(*result, hints)) return result;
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

std::vector<TImageLine> StackedRegionLines(const TBarRegion& region, int width, int height,
                                           TAcross across) {
  std::vector<TImageLine> lines;
  for (int k = -kStackedLines; k <= kStackedLines; ++k) {
    const float offset = 0.95f * k / kStackedLines;
    const float x = region.x - region.dy * offset * region.halfAcross;
    const float y = region.y + region.dx * offset * region.halfAcross;
    if (auto line = LineThrough(width, height, x, y, region.dx, region.dy, across))
      lines.push_back(*line);
  }
  return lines;
}

void ScanBarRegions(TScanState& state) {
  TLineScanner scanner(state);
  const std::vector<TBarRegion> regions = FindBarRegions(scanner.Grey());
  TLineAgreement agreement;
  for (const TBarRegion& region : regions) {
    const TAcross across = RegionAcross(region);
    const auto span = RegionSpan(region, state.Width(), state.Height(), across);
    if (!span || scanner.CountEdges(*span, across) < kMinRegionEdges) continue;
    std::vector<std::unique_ptr<TReadResult>> held;
    bool reported = false;
    const std::vector<TImageLine> lines = RegionLines(region, state.Width(), state.Height(), across);
    for (const TImageLine& line : lines) {
      auto result = scanner.Decode(line, across);
      // A centre line with too few edges for any symbol: bars of a few strokes, no symbol.
      if (!result && &line == &lines.front() && scanner.LastEdges() < kMinEdges) break;
      // Every symbol wanted, a DataBar reading leaves the region's other lines to the symbols
      // beside it (labels carry several); the reader reports each symbol once.
      const bool beside = state.WantAll() && result && IsDataBar(result->BarcodeFormat());
      if (ReportOrHold(state, agreement, std::move(result), held)) {
        reported = true;
        if (!beside) break;
      }
    }
    // Part of a stacked symbol seen: its other rows lie between the lines tried so far.
    if ((!reported || state.WantAll()) && scanner.DataBarPending()) {
      for (const TImageLine& line : StackedRegionLines(region, state.Width(), state.Height(), across)) {
        auto result = scanner.Decode(line, across);
        // These lines are there for the stacked symbol's other rows. Other symbols were offered
        // the region's own lines, which hold a lone reading for a second one; taking a retail
        // reading here without that agreement let bars of another symbology read as UPC-E.
        if (result && !IsDataBar(result->BarcodeFormat())) continue;
        if (Report(state, agreement, std::move(result))) {
          reported = true;
          if (!state.WantAll()) break;
        }
      }
    }
    if (!reported) ReportHeld(state, agreement, held);
    if (state.Satisfied()) return;
  }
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
