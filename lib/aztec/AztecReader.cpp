/*
 * Turns the Aztec symbols ReadAztecSymbols finds into results. ReadAztecResults converts them one
 * by one through ResultOf, and TAztecReader::Decode asks it for a single symbol of the bitmap's
 * black matrix, passing the greyscale along, and returns null when there is no matrix or no
 * symbol. Modifier feeds both the symbology identifier and the text Shape writes, so the two
 * agree.
 */
#include "aztec/AztecReader.h"

#include <string>

#include "aztec/AztecDetector.h"
#include "core/MatrixReader.h"

namespace quillon {

namespace {

// The AIM modifier: FNC1 first or second, ECI, structured append, or a rune.
char Modifier(const AztecSymbolContent& content) {
  // Tested first because a rune has a letter of its own, whatever its message holds.
  if (content.mode.rune >= 0) return 'C';
  const AztecMessage& m = content.message;
  const int fnc1 = m.gs1 ? 1 : m.aim ? 2 : 0;
  // The parts add up without clashing: FNC1 gives 0 to 2, ECI adds 3 and structured append 6. All
  // three with FNC1 second make 6 + 3 + 2 = 11, which becomes 'B', so 'C' stays free for runes.
  const int base = (m.saCount > 0 ? 6 : 0) + (m.eci ? 3 : 0) + fnc1;
  return static_cast<char>(base < 10 ? '0' + base : 'A' + base - 10);
}

std::string Shape(const AztecSymbolContent& content) {
  const AztecModeMessage& mode = content.mode;
  if (mode.rune >= 0) return "rune";
  std::string shape = std::string(mode.compact ? "compact" : "full") + ", " +
                      std::to_string(mode.layers) + (mode.layers == 1 ? " layer" : " layers") +
                      ", " + std::to_string(content.checkCodewords) + " of " +
                      std::to_string(content.totalCodewords) + " codewords for checking";
  if (mode.readerInit) shape += ", reader initialisation";
  if (content.message.saCount > 0) {
    shape += ", part " + std::to_string(content.message.saIndex) + " of " +
             std::to_string(content.message.saCount);
    if (!content.message.saId.empty()) shape += " of message " + content.message.saId;
  }
  return shape + ", identifier ]z" + Modifier(content);
}

std::unique_ptr<TReadResult> ResultOf(AztecDetected symbol) {
  AztecSymbolContent& content = symbol.content;
  TByteArray raw = content.rawBytes;
  if (raw.empty()) raw = content.message.bytes;  // a rune
  // Symbol without raw bytes or message bytes still gets one zero byte, so raw is never empty
  // below.
  if (raw.empty()) raw.push_back(0);
  auto result = ResultAtCorners(content.message.text, std::move(raw), symbol.corners, TBarcodeFormat::AZTEC);
  if (!content.message.bytes.empty())
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS, TByteSegments{content.message.bytes});
  result->putMetadata(TResultMetadataType::AZTEC_EXTRA_METADATA, Shape(content));
  result->setSymbologyIdentifier(std::string("]z") + Modifier(content));
  const AztecModeMessage& mode = content.mode;
  result->setVersion(mode.rune >= 0 ? "rune"
                                    : std::to_string(mode.layers) + (mode.compact ? " compact" : " full"));
  // The test keeps a symbol without codewords from dividing by zero. The share is cut, not
  // rounded: 5 of 21 gives 500 / 21 = 23%.
  if (content.totalCodewords > 0)
    result->setECLevel(std::to_string(content.checkCodewords * 100 / content.totalCodewords) + "%");
  const AztecMessage& message = content.message;
  // The message counts its parts from 1, as Shape prints them, while the result takes the index
  // from 0.
  if (message.saCount > 0) result->setStructuredAppend({message.saIndex - 1, message.saCount, message.saId});
  result->setGS1(message.gs1);
  result->setECI(message.eci);
  result->setReaderInit(mode.readerInit);
  return result;
}

}  // namespace

std::vector<std::unique_ptr<TReadResult>> ReadAztecResults(const TBitMatrix& image, bool all,
                                                           const TLuminanceSource* grey,
                                                           const std::vector<Bullseye>* eyes) {
  std::vector<std::unique_ptr<TReadResult>> results;
  for (AztecDetected& symbol : ReadAztecSymbols(image, all, grey, eyes)) results.push_back(ResultOf(std::move(symbol)));
  return results;
}

std::unique_ptr<TReadResult> TAztecReader::Decode(TBinaryBitmap& image, const THintDictionary*) {
  const TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) return nullptr;
  auto results = ReadAztecResults(*matrix, false, &image.LuminanceSource());
  return results.empty() ? nullptr : std::move(results.front());
}

}  // namespace quillon
