/*
 * Connects the general reader interface to the Data Matrix detector. Both Decode methods end in
 * ReadDataMatrixSymbols, which turns hints, greyscale and run components into detector options,
 * runs the search and passes each symbol found to ResultOf. That step copies text, flags and
 * outline into a TReadResult.
 */
#include "datamatrix/DataMatrixReader.h"

#include <algorithm>

#include "datamatrix/Detector.h"

namespace quillon {
namespace {

// The symbol's corners are its fitted sides' meeting points, which lie up to a module off the
// image when a side runs along the image's edge; the outline handed on stays on the image.
std::unique_ptr<TReadResult> ResultOf(datamatrix::DetectedSymbol& symbol, int width, int height) {
  // Clamps the symbol's own corners in place, before the points and the position are both made
  // from them, so the two agree.
  for (PointF& p : symbol.corners)
    p = {std::clamp(p.x, 0.0, double(width)), std::clamp(p.y, 0.0, double(height))};
  const datamatrix::DecodedContent& content = symbol.decoded.content;
  TResultPoints points;
  for (const PointF& p : symbol.corners)
    points.push_back(
        std::make_shared<TResultPoint>(static_cast<float>(p.x), static_cast<float>(p.y)));
  auto result = std::make_unique<TReadResult>(content.text, symbol.decoded.dataCodewords,
                                              std::move(points), TBarcodeFormat::DATA_MATRIX);
  result->setSymbologyIdentifier(content.SymbologyIdentifier());
  result->setVersion(symbol.decoded.size->Name());
  result->setGS1(content.gs1);
  result->setECI(content.eci);
  result->setReaderInit(content.readerProgramming);
  result->setPosition({symbol.corners.begin(), symbol.corners.end()});
  // A sequence of -1 means no structured append. The position is handed on counted from zero: 3 of
  // 5 becomes 2 and 5.
  if (content.saSequence >= 0)
    result->setStructuredAppend(
        {content.saSequence - 1, content.saCount, std::to_string(content.saFileId)});
  return result;
}

}  // namespace

std::unique_ptr<TReadResult> TDataMatrixReader::Decode(TBinaryBitmap& image) {
  return Decode(image, hints_);
}

std::unique_ptr<TReadResult> TDataMatrixReader::Decode(TBinaryBitmap& image,
                                                       const THintDictionary* hints) {
  const TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) return nullptr;
  // Asks for one symbol only, so the search can stop at the first that decodes.
  auto results = ReadDataMatrixSymbols(*matrix, hints, false, &image.LuminanceSource());
  return results.empty() ? nullptr : std::move(results.front());
}

std::vector<std::unique_ptr<TReadResult>> ReadDataMatrixSymbols(
    const TBitMatrix& matrix, const THintDictionary* hints, bool all,
    const TLuminanceSource* grey, bool inverted, const RunComponents* components) {
  datamatrix::DetectorOptions options;
  options.all = all;
  options.components = components;
  options.componentsInverted = inverted;
  // Turning this off for inverted matrices also skips the detector's later passes, for solid
  // patches and for dots.
  options.erodedShapes = !inverted;
  options.dottedShapes = !inverted && HasHint(hints, TDecodeHintType::TRY_HARDER);
  // Held for the search: the source may make its matrix on request.
  std::shared_ptr<const TLuminances> pixels;
  // The detector samples the greyscale at matrix coordinates, so one of another size would be read
  // in the wrong places and is left out.
  if (grey != nullptr && grey->Width() == matrix.width() && grey->Height() == matrix.height()) {
    pixels = grey->Matrix();
    options.grey = pixels->data();
    options.greyWidth = grey->Width();
    options.greyHeight = grey->Height();
    // Grids sampled from the greyscale are then flipped to match the inverted matrix.
    options.greyInverted = inverted;
  }
  if (hints != nullptr)
    if (const auto* charset = hints->Find<std::string>(TDecodeHintType::CHARACTER_SET))
      options.defaultCharset = *charset;
  std::vector<std::unique_ptr<TReadResult>> results;
  for (datamatrix::DetectedSymbol& symbol : datamatrix::DetectSymbols(matrix, options))
    results.push_back(ResultOf(symbol, matrix.width(), matrix.height()));
  return results;
}

}  // namespace quillon
