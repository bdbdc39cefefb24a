/*
 * Turns a module grid into a message in three steps, each fed by the last: codewords are read,
 * corrected, then decoded to text.
 */
#include "datamatrix/Decoder.h"

#include "datamatrix/Encodation.h"
#include "datamatrix/ErrorCorrection.h"
#include "datamatrix/Placement.h"

namespace quillon::datamatrix {

std::optional<DecodedSymbol> DecodeModules(const TBitMatrix& modules, const SymbolSize& size,
                                           const std::string& defaultCharset,
                                           const TBitMatrix* unsure) {
  std::vector<int> erasures;
  if (unsure != nullptr) {
    const std::span<const uint32_t> placed = CodewordModules(size);
    for (size_t k = 0; k < placed.size() / 8; ++k) {
      for (size_t b = 0; b < 8; ++b) {
        // Module positions count row by row: 25 in 12 columns is column 1, row 2.
        const uint32_t at = placed[8 * k + b];
        if (unsure->GetBit(static_cast<int>(at % size.columns), static_cast<int>(at / size.columns))) {
          // One unsure module is enough, and the break lists its codeword only once.
          erasures.push_back(static_cast<int>(k));
          break;
        }
      }
    }
  }
  std::optional<TByteArray> data =
      CorrectCodewords(ReadCodewords(modules, size), size, erasures);
  if (!data) return std::nullopt;
  std::optional<DecodedContent> content = DecodeEncodation(*data, defaultCharset);
  if (!content) return std::nullopt;
  // The result keeps a pointer to size, which must outlive it.
  return DecodedSymbol{std::move(*content), std::move(*data), &size};
}

}  // namespace quillon::datamatrix
