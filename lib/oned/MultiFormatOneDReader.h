#pragma once

#include <memory>
#include <vector>

#include "oned/NarrowWideReader.h"
#include "oned/OneDReader.h"
#include "core/RowRuns.h"

namespace quillon {

// The one linear reader of the multi-format reader: chooses its symbology readers from
// POSSIBLE_FORMATS once, at construction, and offers every row to each of them in the order
// UPC/EAN, Code 93, Code 128, ITF, Code 39, Codabar: the two whose check is weakest come last,
// so they read only rows no other reader does. One scan at a time.
class TMultiFormatOneDReader : public TOneDReader {
 public:
  // hints may be null and are only read here; a POSSIBLE_FORMATS value that is not a format
  // list raises TInvalidCastError.
  explicit TMultiFormatOneDReader(const THintDictionary* hints);

  // The first result of the readers in list order, or null.
  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;
  void Reset() override;

  const std::vector<std::unique_ptr<TOneDReader>>& readers() const { return FReaders; }

 private:
  std::vector<std::unique_ptr<TOneDReader>> FReaders;
  // For each reader, itself when it reads run widths (they share one measurement a row).
  std::vector<TNarrowWideReader*> FRunReaders;
  TRowRuns FRuns;
};

}  // namespace quillon
