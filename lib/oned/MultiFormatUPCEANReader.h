#pragma once

#include <memory>
#include <vector>

#include "oned/UPCEANReader.h"

namespace quillon {

// Runs the EAN-13 and EAN-8 readers on one row with a start guard found once, and reports
// an EAN-13 reading that begins with "0" as UPC-A when POSSIBLE_FORMATS allows it (a UPC-A
// symbol is an EAN-13 symbol with first digit 0). One row at a time.
class TMultiFormatUPCEANReader : public TOneDReader {
 public:
  // Chooses the readers from POSSIBLE_FORMATS (EAN-13, then EAN-8; both when the list names
  // neither). hints may be null; a format value that is not a list raises TInvalidCastError.
  explicit TMultiFormatUPCEANReader(const THintDictionary* hints);

  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;
  void Reset() override;

  const std::vector<std::unique_ptr<TUPCEANReader>>& readers() const { return FReaders; }

 private:
  std::vector<std::unique_ptr<TUPCEANReader>> FReaders;
};

}  // namespace quillon
