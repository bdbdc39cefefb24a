#pragma once

#include <vector>

#include "core/BitMatrix.h"
#include "core/Reader.h"

namespace quillon {

// Every PDF417 symbol (full and compact) found in a black matrix, at most maxSymbols, each
// once; grey (may be null) is the greyscale the matrix was made from. TRY_HARDER in hints
// (may be null) adds the diagonal scan lines: short symbols near 45 degrees. The result's PDF417_EXTRA_METADATA holds the Macro PDF417 fields as text
// (pdf417/PDF417Macro.h) and STRUCTURED_APPEND_SEQUENCE the segment index when the symbol
// has a control block; ERROR_CORRECTION_LEVEL is the level, "0" .. "8". The result also
// carries the AIM identifier, version "rows x columns", EC level, structured append (index,
// count, file id), corners, and by name COMPACT and the optional Macro fields.
std::vector<std::unique_ptr<TReadResult>> ReadPDF417Symbols(const TBitMatrix& matrix,
                                                            const TLuminanceSource* grey,
                                                            const THintDictionary* hints,
                                                            int maxSymbols);

// Every MicroPDF417 symbol found in a black matrix, at most maxSymbols, each once; grey as for
// PDF417. TRY_HARDER adds scan lines every 7.5 degrees (any angle). Version "rows x columns",
// ERROR_CORRECTION_LEVEL the number of error-correction codewords; Macro fields as for PDF417.
std::vector<std::unique_ptr<TReadResult>> ReadMicroPDF417Symbols(const TBitMatrix& matrix,
                                                                 const TLuminanceSource* grey,
                                                                 const THintDictionary* hints,
                                                                 int maxSymbols);

// The first PDF417 symbol of the image. Keeps no state between images.
class TPDF417Reader : public IReader {
 public:
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}
};

// The first MicroPDF417 symbol of the image. Keeps no state between images.
class TMicroPDF417Reader : public IReader {
 public:
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}
};

}  // namespace quillon
