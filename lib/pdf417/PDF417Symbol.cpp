#include "pdf417/PDF417Symbol.h"

#include <algorithm>

#include "common/reedsolomon/ModulusReedSolomonDecoder.h"
#include "pdf417/PDF417Tables.h"

namespace quillon::pdf417 {
namespace {

// Correction to the code's full reach checks nothing: with as many erasures as error-correction
// codewords any reading decodes, of a wrong grid or size as well. minSpare codewords are kept
// unused to vouch for the result.
std::optional<TDecodedSymbol> Correct(std::vector<int>& codewords, int numEC, int minSpare) {
  std::vector<int> erasures;
  for (size_t i = 0; i < codewords.size(); ++i)
    if (codewords[i] < 0) erasures.push_back(static_cast<int>(i));
  const TModulusReedSolomonDecoder decoder(TModulusGF::PDF417());
  const int corrected = decoder.decode(codewords, numEC, erasures);
  if (corrected < 0) return std::nullopt;
  const int errors = corrected - static_cast<int>(erasures.size());
  if (numEC - static_cast<int>(erasures.size()) - 2 * errors < minSpare) return std::nullopt;
  TDecodedSymbol symbol;
  symbol.corrected = corrected;
  symbol.erasures = static_cast<int>(erasures.size());
  return symbol;
}

}  // namespace

std::optional<TDecodedSymbol> DecodePDF417(std::vector<int> codewords, int ecLevel,
                                           const THintDictionary* hints) {
  if (ecLevel < 0 || ecLevel > 8) return std::nullopt;
  const int numEC = 2 << ecLevel;
  const int count = static_cast<int>(codewords.size());
  if (count <= numEC || count > 928) return std::nullopt;
  auto symbol = Correct(codewords, numEC, numEC >= 8 ? 2 : 1);
  if (!symbol) return std::nullopt;
  const int length = codewords[0];
  if (length < 1 || length > count - numEC) return std::nullopt;
  codewords.resize(length);
  auto message = DecodeMessage(codewords, 1, hints);
  if (!message) return std::nullopt;
  symbol->message = std::move(*message);
  return symbol;
}

std::optional<TDecodedSymbol> DecodeMicroPDF417(std::vector<int> codewords, int sizeIndex,
                                                const THintDictionary* hints) {
  if (sizeIndex < 0 || sizeIndex >= 34) return std::nullopt;
  const TMicroSize& size = kMicroSizes[sizeIndex];
  if (static_cast<int>(codewords.size()) != size.columns * size.rows) return std::nullopt;
  const bool firstRowErased = std::all_of(codewords.begin(), codewords.begin() + size.columns, [](int v) { return v < 0; });
  auto symbol = Correct(codewords, size.ecCodewords, 2);
  if (!symbol) return std::nullopt;
  // A smaller size with as many error-correction codewords is the same code with fewer leading
  // data codewords: its symbol read as this size, the first row missing, corrects to zeros there.
  if (firstRowErased && std::all_of(codewords.begin(), codewords.begin() + size.columns, [](int v) { return v == 0; }))
    for (const TMicroSize& other : kMicroSizes)
      if (other.columns == size.columns && other.rows < size.rows && other.ecCodewords == size.ecCodewords)
        return std::nullopt;
  codewords.resize(codewords.size() - size.ecCodewords);
  auto message = DecodeMessage(codewords, 0, hints);
  if (!message) return std::nullopt;
  symbol->message = std::move(*message);
  return symbol;
}

}  // namespace quillon::pdf417
