/*
 * Turns PDF417 and MicroPDF417 symbols found in a black matrix into result objects. Both
 * matrix-wide functions run a detector, skip symbols with neither text nor bytes, and pass the
 * others to one shared builder before adding size and error-correction details. They differ in
 * where decoding happens: PDF417 readings arrive as codewords and are decoded here, while
 * MicroPDF417 symbols arrive already decoded. The reader classes ask these functions for one
 * symbol and return it, or null.
 */
#include "pdf417/PDF417Reader.h"

#include <string>

#include "pdf417/MicroPDF417Detector.h"
#include "pdf417/PDF417Detector.h"
#include "pdf417/PDF417Macro.h"
#include "pdf417/PDF417Symbol.h"
#include "pdf417/PDF417Tables.h"

namespace quillon {

namespace {

// The result of a decoded message at its corners, with the fields every symbol of the
// family may carry: AIM identifier, ECI and reader initialisation flags, Macro fields.
std::unique_ptr<TReadResult> MessageResult(const pdf417::TMessage& m,
                                           const pdf417::TPoint (&corners)[4],
                                           TBarcodeFormat format) {
  // The result points and the position below are filled from the same corners in the same order,
  // so an index means the same corner in both.
  TResultPoints points;
  for (const auto& c : corners) points.push_back(std::make_shared<TResultPoint>(c.x, c.y));
  auto result = std::make_unique<TReadResult>(m.text, m.bytes, points, format);
  result->setSymbologyIdentifier(m.symbologyIdentifier);
  // The ECI flag is derived from the identifier alone: only "]L1" sets it.
  result->setECI(m.symbologyIdentifier == "]L1");
  result->setReaderInit(m.readerInitialisation);
  std::vector<PointF> position;
  for (const auto& c : corners) position.push_back({c.x, c.y});
  result->setPosition(std::move(position));
  if (m.macro) {
    const pdf417::TMacroFields& f = *m.macro;
    result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE, f.segmentIndex);
    result->putMetadata(TResultMetadataType::PDF417_EXTRA_METADATA, pdf417::MacroFieldsText(f));
    // A stated segment count wins, zero included. Without one, the last segment gives it away, as
    // indices start at 0: index 2 marked last means 3 segments. Otherwise the count is -1,
    // unknown.
    result->setStructuredAppend(
        {f.segmentIndex, f.segmentCount >= 0 ? f.segmentCount : f.lastSegment ? f.segmentIndex + 1 : -1,
         f.fileId});
    // Each entry below is written only when its field has a value, so a missing name means an
    // absent field. For the numbers negative means absent and zero is kept: a file size of 0 is
    // stored as "0".
    if (f.lastSegment) result->putNamedMetadata("MACRO_LAST_SEGMENT", "1");
    if (!f.fileName.empty()) result->putNamedMetadata("MACRO_FILE_NAME", f.fileName);
    if (f.timeStamp >= 0) result->putNamedMetadata("MACRO_TIME_STAMP", std::to_string(f.timeStamp));
    if (!f.sender.empty()) result->putNamedMetadata("MACRO_SENDER", f.sender);
    if (!f.addressee.empty()) result->putNamedMetadata("MACRO_ADDRESSEE", f.addressee);
    if (f.fileSize >= 0) result->putNamedMetadata("MACRO_FILE_SIZE", std::to_string(f.fileSize));
    if (f.checksum >= 0) result->putNamedMetadata("MACRO_CHECKSUM", std::to_string(f.checksum));
  }
  return result;
}

// A symbol of padding alone (or a control block without data) carries nothing to report.
bool Empty(const pdf417::TMessage& m) { return m.text.empty() && m.bytes.empty(); }

}  // namespace

std::vector<std::unique_ptr<TReadResult>> ReadPDF417Symbols(const TBitMatrix& matrix,
                                                            const TLuminanceSource* grey,
                                                            const THintDictionary* hints,
                                                            int maxSymbols) {
  std::vector<std::unique_ptr<TReadResult>> results;
  const bool everyAngle = HasHint(hints, TDecodeHintType::TRY_HARDER);
  // maxSymbols limits the detector, not this loop: a reading skipped below is not replaced by
  // another, so fewer results can come back.
  for (const auto& reading : pdf417::DetectPDF417(matrix, grey, maxSymbols, everyAngle)) {
    const auto symbol = pdf417::DecodePDF417(reading.codewords, reading.ecLevel, hints);
    // The null test must come first, since a failed decode leaves no message to look at.
    if (!symbol || Empty(symbol->message)) continue;
    auto result = MessageResult(symbol->message, reading.corners, TBarcodeFormat::PDF417);
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        std::to_string(reading.ecLevel));
    result->setVersion(std::to_string(reading.rows) + "x" + std::to_string(reading.columns));
    result->setECLevel(std::to_string(reading.ecLevel));
    result->putNamedMetadata("COMPACT", reading.compact ? "1" : "0");
    results.push_back(std::move(result));
  }
  return results;
}

// The hints go to the detector here because it returns decoded messages; that is why no failed
// decode has to be handled in the loop.
std::vector<std::unique_ptr<TReadResult>> ReadMicroPDF417Symbols(const TBitMatrix& matrix,
                                                                 const TLuminanceSource* grey,
                                                                 const THintDictionary* hints,
                                                                 int maxSymbols) {
  std::vector<std::unique_ptr<TReadResult>> results;
  const bool everyAngle = HasHint(hints, TDecodeHintType::TRY_HARDER);
  for (const auto& symbol : pdf417::DetectMicroPDF417(matrix, grey, maxSymbols, everyAngle, hints)) {
    if (Empty(symbol.decoded.message)) continue;
    // sizeIndex must be within 0 to 33, the extent of the table; rows, columns and
    // error-correction count all come from this entry.
    const pdf417::TMicroSize& size = pdf417::kMicroSizes[symbol.sizeIndex];
    auto result = MessageResult(symbol.decoded.message, symbol.corners, TBarcodeFormat::MICRO_PDF417);
    result->setVersion(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    // This is a codeword count rather than a level, so it goes into the metadata only and
    // setECLevel is not called.
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL, std::to_string(size.ecCodewords));
    results.push_back(std::move(result));
  }
  return results;
}

std::unique_ptr<TReadResult> TPDF417Reader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TPDF417Reader::Decode(TBinaryBitmap& image,
                                                   const THintDictionary* hints) {
  const TBitMatrix* matrix = image.BlackMatrix();
  // A missing matrix gives the same null as an image without a symbol, so callers cannot tell the
  // two apart.
  if (matrix == nullptr) return nullptr;
  auto results = ReadPDF417Symbols(*matrix, &image.LuminanceSource(), hints, 1);
  // The pointer is moved out because a unique_ptr cannot be copied; the vector is then destroyed
  // with an empty slot.
  return results.empty() ? nullptr : std::move(results.front());
}


std::unique_ptr<TReadResult> TMicroPDF417Reader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TMicroPDF417Reader::Decode(TBinaryBitmap& image,
                                                        const THintDictionary* hints) {
  const TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) return nullptr;
  auto results = ReadMicroPDF417Symbols(*matrix, &image.LuminanceSource(), hints, 1);
  return results.empty() ? nullptr : std::move(results.front());
}

}  // namespace quillon
