#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/BitArray.h"
#include "core/LineSampler.h"
#include "core/ReadResult.h"
#include "databar/DataBarReader.h"
#include "oned/BarEdges.h"
#include "oned/BarRegions.h"
#include "oned/MultiFormatOneDReader.h"
#include "oned/ReadMask.h"
#include "scan/ScanState.h"

namespace quillon {

// A stretch of a line with edges enough for a symbol that no reader read: its middle and
// half its length in pixels.
struct TUnreadStretch {
  float x;
  float y;
  float half;
};

// Reads linear symbols along straight lines of the greyscale image at any angle: each line is
// sampled across the bars (each sample averaged along them), its edges found in the grey
// signal, and the runs between them handed to the combined linear reader as a bit row,
// forward and reversed. Serves one scan; the state must outlive it.
class TLineScanner {
 public:
  explicit TLineScanner(const TScanState& state);

  TGreyView Grey() const { return grey_; }
  // The symbol the line crosses, its points in image coordinates and its ORIENTATION the
  // reading direction in degrees (0 left to right, 90 top to bottom), or null. The readers
  // get the line from each stretch of edges between runs wider than a symbol's elements, both
  // ways, so that clutter before a symbol hides none of its guards. line must lie
  // across.Margin() inside the image.
  std::unique_ptr<TReadResult> Decode(const TImageLine& line, TAcross across);
  // Every symbol the line crosses, one reading each, as Decode finds them (results is
  // refilled): each stretch of edges is read, not only up to the first symbol.
  void DecodeEvery(const TImageLine& line, TAcross across,
                   std::vector<std::unique_ptr<TReadResult>>& results);
  // The edges of the grey signal along line.
  int CountEdges(const TImageLine& line, TAcross across);
  // Lines sampled from now on read flat paper over the areas of mask (null: none). The mask
  // must outlive its use.
  void SetMask(const TReadMask* mask) { mask_ = mask; }
  // The lines read from now on cross another region: its stretches of fine bars are read from
  // fine samples only while the first few such readings, or one since, read a symbol.
  void StartRegion() {
    regionFineFails_ = 0;
    regionFineRead_ = false;
  }
  // The stretches DecodeEvery left unread on the line it read last.
  const std::vector<TUnreadStretch>& LastUnread() const { return unread_; }
  // The width of the narrow runs, in pixels, of the line read or counted last.
  float LastNarrow() const { return narrow_; }
  // True when DataBar pairs seen on earlier lines wait for the rest of their symbol.
  bool DataBarPending() const;
  // The edges of the line that Decode or CountEdges sampled last.
  int LastEdges() const { return edgeCount_; }

 private:
  // The readers' result for the samples [from, from + count) of the last sampled line, read
  // backward when reversed.
  std::unique_ptr<TReadResult> decodeRow(const TImageLine& line, std::span<const TBarEdge> edges,
                                         float from, int count, int scale, bool reversed);
  // The DataBar reader's result for the whole of the last sampled line, or null; its points
  // the box round the symbol's bars.
  std::unique_ptr<TReadResult> decodeDataBar(const TImageLine& line, TAcross across, int scale);
  // Reads the stretches of edges_ (found along line) into results as decode does; only those
  // whose middles lie in one of within, unless it is empty.
  void readStretches(const TImageLine& line, bool every, std::span<const TUnreadStretch> within,
                     std::vector<std::unique_ptr<TReadResult>>& results);
  // Decode, or DecodeEvery when every.
  void decode(const TImageLine& line, TAcross across, bool every,
              std::vector<std::unique_ptr<TReadResult>>& results);
  // True when the ends of a reading of line (points on it) reach into the mask: the flat
  // paper there was another symbol, and a quiet zone found in it may cut this one short.
  bool BesideMask(const TImageLine& line, const TReadResult& result, float narrow) const;
  // Samples line into profile_ and finds its edges, the mask's areas flat.
  void sample(const TImageLine& line, TAcross across);

  const TScanState& state_;
  std::shared_ptr<const TLuminances> matrix_;
  TGreyView grey_;
  std::unique_ptr<TMultiFormatOneDReader> reader_;  // made at the first line with edges enough
  // DataBar pairs join across the lines of one scanner, so it reads whole lines once.
  std::unique_ptr<TDataBarReader> databar_;
  const TReadMask* mask_ = nullptr;
  std::vector<std::unique_ptr<TReadResult>> first_;  // Decode's one reading
  std::vector<float> profile_;
  std::vector<TBarEdge> edges_;
  std::vector<TBarEdge> inkEdges_;  // edges_ as the ink places them, made when wanted
  std::vector<TEdgeGroup> groups_;
  std::vector<TUnreadStretch> unread_;
  std::vector<float> boxProfile_;  // lines sampled for a DataBar symbol's box
  std::vector<TBarEdge> boxEdges_;
  float narrow_ = 0;  // the narrow runs' width of the line read last, in pixels
  int edgeCount_ = 0;  // the edges of the line sampled last, a pixel a sample
  int fineBudget_;     // the stretches the scan may still read from fine samples
  int regionFineFails_ = 0;     // fine readings of the region's stretches that read nothing
  bool regionFineRead_ = false;  // whether one of them read a symbol
  TBitArray row_;
};

// The first and last of points (a reading's, in image coordinates) along line, as
// positions of its samples.
std::pair<float, float> ReadingReach(const TImageLine& line, const TResultPoints& points);

// True for a symbology whose check can pass by chance on a misread line (ITF, Codabar, Code
// 39 unless its check digit is asserted, and the retail symbologies, whose one modulo-10
// digit passes every tenth misread): such a reading is reported only when a second line
// gives the same text.
bool NeedsAgreement(const TReadResult& result, const THintDictionary* hints);

// Holds readings that need agreement until a second line confirms them.
class TLineAgreement {
 public:
  // every: each reading waits for a second line, whatever its symbology (but DataBar).
  explicit TLineAgreement(bool every = false) : every_(every) {}

  // The reading to report: result itself when it needs no agreement, the first of a pair
  // with equal format and text once the second arrives, otherwise null (kept for later).
  std::unique_ptr<TReadResult> Offer(std::unique_ptr<TReadResult> result,
                                     const THintDictionary* hints);

 private:
  bool every_;
  std::vector<std::unique_ptr<TReadResult>> pending_;
};

// The lines the bar-region pass tries through one region, likeliest first: across the bars
// through the centre and at offsets along them, then slightly turned.
std::vector<TImageLine> RegionLines(const TBarRegion& region, int width, int height,
                                    TAcross across);
// A line and the samples across it that each of its points averages.
struct TAcrossLine {
  TImageLine line;
  TAcross across;
};
// Lines across the whole of a region, evenly spread along its bars, and a few past its ends,
// for the rows of a stacked symbol; each averages across as the region's lines do, and where
// that cuts it short at the image's border within the region's reach it is tried again
// averaging over one pixel (a small turned symbol's rows reach into the image's corners).
std::vector<TAcrossLine> StackedRegionLines(const TBarRegion& region, int width, int height,
                                            TAcross across);
// How a region's lines average along the bars.
TAcross RegionAcross(const TBarRegion& region);
// The part of the region's centre line inside the region, where bars make many edges.
std::optional<TImageLine> RegionSpan(const TBarRegion& region, int width, int height,
                                     TAcross across);

// Further pass "linear-regions": lines through the patches that look like bars
// (FindBarRegions), across them at their measured angle.
void ScanBarRegions(TScanState& state);
// Further pass "linear-grid", with TRY_HARDER only: parallel lines every 15 degrees through
// the whole image, a twentieth of its smaller side apart.
void ScanLineGrid(TScanState& state);

}  // namespace quillon
