/*
 * Turns symbols the detector has already decoded into generic read results, in bullseye order.
 * Both public functions go through Results and differ only in who searches for the bullseyes.
 * Candidates that fail to decode are dropped in the detector, so no step here handles errors.
 */
#include "maxicode/MaxiCodeReader.h"

#include <string>

#include "core/MatrixReader.h"
#include "maxicode/MaxiCodeDetector.h"

namespace quillon {

namespace {

std::unique_ptr<TReadResult> ResultOf(MaxiCodeDetected symbol) {
  MaxiCodeContent& content = symbol.content;
  auto result = ResultAtCorners(content.text, content.codewords, symbol.corners, TBarcodeFormat::MAXICODE);
  if (!content.bytes.empty()) result->putMetadata(TResultMetadataType::BYTE_SEGMENTS, TByteSegments{content.bytes});
  const bool carrier = content.mode == 2 || content.mode == 3;
  // Carrier adds 1 and ECI adds 2: mode 3 with ECI gives ]U3, mode 4 without gives ]U0.
  result->setSymbologyIdentifier("]U" + std::to_string((carrier ? 1 : 0) + (content.eci ? 2 : 0)));
  result->setVersion("mode " + std::to_string(content.mode));
  result->setECLevel(content.mode == 5 ? "enhanced" : "standard");
  // saIndex is 1-based and stored 0-based, so the second of three symbols becomes 1 of 3.
  if (content.saCount > 0) result->setStructuredAppend({content.saIndex - 1, content.saCount, ""});
  result->setECI(content.eci);
  result->setReaderInit(content.mode == 6);
  if (carrier) {
    result->putNamedMetadata("POSTAL_CODE", content.postalCode);
    result->putNamedMetadata("COUNTRY", content.country);
    result->putNamedMetadata("SERVICE_CLASS", content.serviceClass);
  }
  return result;
}

// The symbols read about eyes, or about the bullseyes the detector finds itself when null.
std::vector<std::unique_ptr<TReadResult>> Results(const TBitMatrix& image, bool all,
                                                  const std::vector<Bullseye>* eyes) {
  std::vector<std::unique_ptr<TReadResult>> results;
  for (MaxiCodeDetected& symbol : ReadMaxiCodeSymbols(image, all, eyes))
    results.push_back(ResultOf(std::move(symbol)));
  return results;
}

}  // namespace

std::vector<std::unique_ptr<TReadResult>> ReadMaxiCodeResultsAround(const TBitMatrix& image, bool all,
                                                                    const std::vector<Bullseye>& eyes) {
  // An empty list is still a non-null pointer, so the detector does no search of its own and
  // nothing is returned.
  return Results(image, all, &eyes);
}

std::vector<std::unique_ptr<TReadResult>> ReadMaxiCodeResults(const TBitMatrix& image, bool all) {
  return Results(image, all, nullptr);
}

}  // namespace quillon
