#pragma once

#include <memory>
#include <vector>

#include "oned/UPCEANReader.h"

namespace quillon {

// Runs the EAN-13, EAN-8 and UPC-E readers on one row with a start guard found once, and
// reports an EAN-13 reading that begins with "0" as UPC-A when POSSIBLE_FORMATS allows it (a
// UPC-A symbol is an EAN-13 symbol with first digit 0). UPC-E comes last: its end guard and
// quiet zone never occur inside an EAN symbol, so it only reads rows the others do not.
// One row at a time.
class TMultiFormatUPCEANReader : public TOneDReader {
 public:
  // Chooses the readers from POSSIBLE_FORMATS (EAN-13, EAN-8, UPC-E in this order; all three
  // when the list names none of them, UPC-A alone included). hints may be null; a format
  // value that is not a list raises TInvalidCastError.
  explicit TMultiFormatUPCEANReader(const THintDictionary* hints);

  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;
  void Reset() override;

  const std::vector<std::unique_ptr<TUPCEANReader>>& readers() const { return FReaders; }

 private:
  std::vector<std::unique_ptr<TUPCEANReader>> FReaders;
};

}  // namespace quillon
