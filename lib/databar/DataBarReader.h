#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/BitArray.h"
#include "core/Reader.h"
#include "core/RowRuns.h"
#include "databar/DataBarRow.h"

namespace quillon {

// Where a row lies in the image: position t along it is the point (x + t dx, y + t dy).
struct TRowPlacement {
  float x = 0;
  float y = 0;
  float dx = 1;
  float dy = 0;
};

// Reads GS1 DataBar (omnidirectional, truncated, stacked and stacked omnidirectional),
// DataBar Limited and DataBar Expanded (also stacked) from rows. The pairs of characters a
// row shows are kept until Reset, so a symbol whose halves or segments lie on different
// rows (stacked, or a line that crosses only part of a tilted symbol) is read once its
// rows have been seen; a pair, or a Limited symbol, counts once two rows have shown it. Texts are GS1 element strings ("01" and the GTIN for DataBar and
// Limited), fields ended by the GS1 separator. One scan at a time.
class TDataBarReader : public IReader {
 public:
  // The symbologies read follow POSSIBLE_FORMATS (all three without it); hints may be null.
  explicit TDataBarReader(const THintDictionary* hints);

  // Whether the hints asked for any DataBar symbology.
  bool Enabled() const { return omni_ || expanded_ || limited_; }

  // Reads rows of the image from the middle outwards, each a few pixels apart.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override;

  // True when a pair seen twice, and on one of the last few rows, waits for the rest of its
  // symbol (a DataBar half, or pairs of an Expanded symbol): its other rows lie near.
  bool Pending() const;

  // Adds what the row shows to the pairs seen so far; the first symbol they complete that was
  // not reported since Reset, its points in image coordinates through placement, or null.
  std::unique_ptr<TReadResult> DecodeRow(const TBitArray& row, const TRowPlacement& placement);

  // Fills row with the image's row at placement; false where it leaves the image.
  using TRowAt = std::function<bool(const TRowPlacement&, TBitArray&)>;
  // Sets the points of result, which DecodeRow just gave for the row at placement, to the box
  // round its symbol's bars: rows parallel to that one, about a module apart, are read each
  // way until two in a row no longer show the symbol's pairs at their places. A line gives
  // no height, and other readings on those bars are told apart by the box.
  void Box(TReadResult& result, const TRowPlacement& placement, const TRowAt& rowAt);

 private:
  // A pair and where in the image it was first seen; how often it was seen ranks
  // candidates. Once part of a reported symbol it is used: its later sightings are that
  // symbol's, and it joins no other.
  template <typename Pair>
  struct TSeen {
    Pair pair;
    int count = 1;
    float startX, startY, endX, endY;
    bool used = false;
    long last = 0;  // the row it was last seen on, counted from Reset
    // The centres of its sightings along the first one and across it, in pixels from its
    // start: the stretch of bars it was read on.
    float loAlong = 0, hiAlong = 0, loAcross = 0, hiAcross = 0;
    bool sighted = false;
    void Sighted(float x0, float y0, float x1, float y1);
    // Whether a reading from (x0, y0) to (x1, y1) lies on those bars.
    bool OnBars(float x0, float y0, float x1, float y1) const;
    // A point's position along the first sighting from its start, and across it.
    std::pair<float, float> Frame(float x, float y) const;
  };

  // True when a pair seen twice since Reset is in no symbol yet.
  bool unfinished(long within) const;

  std::unique_ptr<TReadResult> scanRows(TBinaryBitmap& image, bool tryHarder, bool rotated);
  std::unique_ptr<TReadResult> decodeRuns(const TRowPlacement& placement);
  // result unless a symbol of its format and text was reported before; null passes through.
  std::unique_ptr<TReadResult> Report(std::unique_ptr<TReadResult> result);
  std::unique_ptr<TReadResult> addOmni(const TOmniPair& pair, const TRowPlacement& placement);
  // Whether a reported symbol's pair lies at the place from (x0, y0) to (x1, y1): a reading
  // there that is none of its pairs misreads its bars. side 1 or 0 counts only DataBar left or
  // right halves, -1 both.
  bool taken(float x0, float y0, float x1, float y1, int side) const;
  std::unique_ptr<TReadResult> addExpanded(const TExpandedPair& pair,
                                           const TRowPlacement& placement);
  std::unique_ptr<TReadResult> assembleExpanded();

  // A pair of the symbol reported last, where it was first seen; kind 0 a DataBar half, 1
  // an Expanded pair, 2 a Limited symbol.
  struct TReportedPair {
    int kind = 0;
    TOmniPair omni;
    TExpandedPair expanded;
    TLimitedSymbol limited;
    float startX = 0, startY = 0, endX = 0, endY = 0;
    int modules = 0;  // the pair's length in modules
  };
  // Whether the runs of runs_ show a pair of the symbol reported last at its place; the ends
  // of those shown are added to ends, and the start of its first pair to trail.
  bool showsReported(const TRowPlacement& placement, std::vector<std::pair<float, float>>& ends,
                     std::vector<std::pair<float, float>>& trail);

  bool omni_ = true;
  bool expanded_ = true;
  bool limited_ = true;
  TRowRuns runs_;
  std::vector<float> positions_;  // of runs_, grown once
  std::vector<TOmniPair> omniFound_;
  std::vector<TExpandedPair> expandedFound_;
  std::vector<TLimitedSymbol> limitedFound_;
  std::vector<TSeen<TOmniPair>> omniPairs_;
  std::vector<TSeen<TExpandedPair>> expandedPairs_;
  std::vector<TSeen<TLimitedSymbol>> limitedSeen_;
  std::vector<std::pair<TBarcodeFormat, std::string>> reported_;
  std::vector<TReportedPair> last_;  // of the symbol the last DecodeRow completed
  TBitArray probe_;
  long rows_ = 0;  // rows offered since Reset
};

}  // namespace quillon
