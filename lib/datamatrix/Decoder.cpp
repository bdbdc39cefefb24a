#include "datamatrix/Decoder.h"

#include "datamatrix/Encodation.h"
#include "datamatrix/ErrorCorrection.h"
#include "datamatrix/Placement.h"

namespace quillon::datamatrix {

std::optional<DecodedSymbol> DecodeModules(const TBitMatrix& modules, const SymbolSize& size,
                                           const std::string& defaultCharset) {
  std::optional<TByteArray> data = CorrectCodewords(ReadCodewords(modules, size), size);
  if (!data) return std::nullopt;
  std::optional<DecodedContent> content = DecodeEncodation(*data, defaultCharset);
  if (!content) return std::nullopt;
  return DecodedSymbol{std::move(*content), std::move(*data), &size};
}

}  // namespace quillon::datamatrix
