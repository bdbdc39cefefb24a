#include "api/BarcodeOf.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "api/ScanHints.h"
#include "common/GS1.h"
#include "core/Exceptions.h"
#include "qrcode/decoder/BitSource.h"
#include "qrcode/decoder/Mode.h"
#include "qrcode/decoder/Version.h"
#include "core/PerspectiveTransform.h"

namespace quillon {
namespace {

const TMetadataValue* Find(const TReadResult& result, TResultMetadataType key) {
  const auto& metadata = result.ResultMetaData();
  if (!metadata) return nullptr;
  auto it = metadata->find(key);
  return it == metadata->end() ? nullptr : &it->second;
}

// The QR version whose data codewords at the symbol's level number as many as the result's
// raw bytes; null when none does.
const TVersion* QRVersionOf(const TReadResult& result, const std::string& ecLevel) {
  const TErrorCorrectionLevel* level = nullptr;
  for (const TErrorCorrectionLevel* candidate :
       {&TErrorCorrectionLevel::L(), &TErrorCorrectionLevel::M(), &TErrorCorrectionLevel::Q(),
        &TErrorCorrectionLevel::H()})
    if (candidate->Name() == ecLevel) level = candidate;
  if (level == nullptr) return nullptr;
  for (int number = 1; number <= 40; ++number) {
    const TVersion* version = TVersion::getVersionForNumber(number);
    size_t data = 0;
    for (const auto& block : version->getECBlocksForLevel(*level).getECBlocks())
      data += static_cast<size_t>(block.count()) * block.dataCodewords();
    if (data == result.RawBytes().size()) return version;
  }
  return nullptr;
}

void Skip(TBitSource& bits, int count) {
  for (; count > 0; count -= 32) bits.readBits(std::min(count, 32));
}

// ISO/IEC 18004's identifier: Q1 plain, Q2 with ECI, Q3/Q4 FNC1 in the first position
// (without/with ECI), Q5/Q6 FNC1 in the second. The segments are walked as the decoder
// walks them.
std::string QRIdentifier(const TByteArray& raw, const TVersion& version) {
  TBitSource bits(raw);
  bool eci = false, fnc1First = false, fnc1Second = false;
  try {
    while (bits.available() >= 4) {
      const TMode& mode = TMode::forBits(bits.readBits(4));
      if (mode == TMode::TERMINATOR()) break;
      if (mode == TMode::FNC1_FIRST_POSITION()) {
        fnc1First = true;
      } else if (mode == TMode::FNC1_SECOND_POSITION()) {
        fnc1Second = true;
      } else if (mode == TMode::STRUCTURED_APPEND()) {
        Skip(bits, 16);
      } else if (mode == TMode::ECI()) {
        eci = true;
        const int first = bits.readBits(8);
        Skip(bits, (first & 0x80) == 0 ? 0 : (first & 0xC0) == 0x80 ? 8 : 16);
      } else {
        if (mode == TMode::HANZI()) Skip(bits, 4);
        const int count = bits.readBits(mode.getCharacterCountBits(version));
        if (mode == TMode::NUMERIC())
          Skip(bits, 10 * (count / 3) + (count % 3 == 2 ? 7 : count % 3 == 1 ? 4 : 0));
        else if (mode == TMode::ALPHANUMERIC())
          Skip(bits, 11 * (count / 2) + 6 * (count % 2));
        else if (mode == TMode::BYTE())
          Skip(bits, 8 * count);
        else
          Skip(bits, 13 * count);
      }
    }
  } catch (const TInvalidArgumentError&) {
    // Padding after the last segment that reads as a mode: the flags so far stand.
  }
  const int modifier = fnc1First ? (eci ? 4 : 3) : fnc1Second ? (eci ? 6 : 5) : eci ? 2 : 1;
  return "]Q" + std::to_string(modifier);
}

// The symbol's corners from the finder centres (and the bottom-right alignment centre when
// there is one): the module grid mapped into the image, then its outer corners.
std::vector<Point> QRCorners(const TResultPoints& points, int dimension) {
  const float d = static_cast<float>(dimension);
  const TResultPoint& bottomLeft = *points[0];
  const TResultPoint& topLeft = *points[1];
  const TResultPoint& topRight = *points[2];
  float bottomRightX, bottomRightY, gridX, gridY;
  if (points.size() >= 4 && dimension > 21) {
    bottomRightX = points[3]->x();
    bottomRightY = points[3]->y();
    gridX = gridY = d - 6.5f;
  } else {
    bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
    bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
    gridX = gridY = d - 3.5f;
  }
  const auto transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5f, 3.5f, d - 3.5f, 3.5f, gridX, gridY, 3.5f, d - 3.5f, topLeft.x(), topLeft.y(),
      topRight.x(), topRight.y(), bottomRightX, bottomRightY, bottomLeft.x(), bottomLeft.y());
  float corners[] = {0, 0, d, 0, d, d, 0, d};
  transform.transformPoints(corners);
  std::vector<Point> position;
  for (int i = 0; i < 8; i += 2) {
    if (!std::isfinite(corners[i]) || !std::isfinite(corners[i + 1])) return {};
    position.push_back({corners[i], corners[i + 1]});
  }
  return position;
}

int Degrees(const Point& from, const Point& to) {
  const double degrees = std::atan2(to.y - from.y, to.x - from.x) * 180 / M_PI;
  return (static_cast<int>(std::lround(degrees)) + 360) % 360;
}

std::string LinearIdentifier(const TReadResult& result, BarcodeFormat format,
                             const ReaderOptions& options) {
  switch (format) {
    case BarcodeFormat::CODE_128: {
      // The raw values start with the start value; FNC1 (102) right after it marks GS1-128.
      const TByteArray& values = result.RawBytes();
      return values.size() > 1 && values[1] == 102 ? "]C1" : "]C0";
    }
    case BarcodeFormat::CODE_39:
      return "]A" + std::to_string((options.code39CheckDigit() ? 3 : 0) +
                                   (options.code39ExtendedMode() ? 4 : 0));
    case BarcodeFormat::CODE_93: return "]G0";
    case BarcodeFormat::CODABAR: return "]F0";
    case BarcodeFormat::ITF: return "]I0";
    case BarcodeFormat::EAN_8: return "]E4";
    case BarcodeFormat::DATABAR:
    case BarcodeFormat::DATABAR_EXPANDED:
    case BarcodeFormat::DATABAR_LIMITED: return "]e0";
    default: return "]E0";
  }
}

}  // namespace

Barcode BarcodeOf(const TReadResult& result, const ReaderOptions& options) {
  Barcode barcode;
  barcode.text = result.Text();
  barcode.rawBytes = result.RawBytes();
  barcode.format = result.BarcodeFormat();
  if (const auto* level = Find(result, TResultMetadataType::ERROR_CORRECTION_LEVEL))
    if (const auto* text = std::get_if<std::string>(level)) barcode.ecLevel = *text;
  if (const auto* addOn = Find(result, TResultMetadataType::UPC_EAN_EXTENSION))
    if (const auto* text = std::get_if<std::string>(addOn)) barcode.addOn = *text;
  if (const auto* segments = Find(result, TResultMetadataType::BYTE_SEGMENTS))
    if (const auto* list = std::get_if<TByteSegments>(segments))
      for (const TByteArray& segment : *list)
        barcode.bytes.insert(barcode.bytes.end(), segment.begin(), segment.end());
  if (barcode.bytes.empty()) barcode.bytes.assign(barcode.text.begin(), barcode.text.end());

  const TResultPoints& points = result.ResultPoints();
  if (barcode.format == BarcodeFormat::QR_CODE) {
    const TVersion* version = QRVersionOf(result, barcode.ecLevel);
    barcode.symbologyIdentifier = version ? QRIdentifier(result.RawBytes(), *version) : "]Q1";
    if (version != nullptr && points.size() >= 3)
      barcode.position = QRCorners(points, version->DimensionForVersion());
    if (barcode.position.empty())
      for (const TResultPointPtr& p : points) barcode.position.push_back({p->x(), p->y()});
    if (barcode.position.size() >= 2)
      barcode.orientation = Degrees(barcode.position[0], barcode.position[1]);
  } else {
    barcode.symbologyIdentifier = LinearIdentifier(result, barcode.format, options);
    if (!points.empty()) {
      barcode.position.push_back({points.front()->x(), points.front()->y()});
      barcode.position.push_back({points.back()->x(), points.back()->y()});
    }
    if (const auto* turned = Find(result, TResultMetadataType::ORIENTATION))
      if (const int* degrees = std::get_if<int>(turned)) barcode.orientation = *degrees;
  }

  if (const auto& metadata = result.ResultMetaData()) {
    for (const auto& [key, value] : *metadata) {
      if (key == TResultMetadataType::ORIENTATION || key == TResultMetadataType::BYTE_SEGMENTS ||
          key == TResultMetadataType::ERROR_CORRECTION_LEVEL ||
          key == TResultMetadataType::UPC_EAN_EXTENSION)
        continue;
      const std::string name(MetadataName(key));
      if (const int* number = std::get_if<int>(&value))
        barcode.metadata[name] = std::to_string(*number);
      else if (const std::string* text = std::get_if<std::string>(&value))
        barcode.metadata[name] = *text;
    }
  }

  // Every GS1 symbol goes through the one element-string parser, whatever its format; a text
  // read with ASSUME_GS1 starts with the identifier itself.
  if (IsGS1Identifier(barcode.symbologyIdentifier)) {
    std::string_view data = barcode.text;
    if (data.starts_with(barcode.symbologyIdentifier))
      data.remove_prefix(barcode.symbologyIdentifier.size());
    TGS1Reading reading = ParseGS1(data);
    barcode.gs1 = true;
    barcode.gs1Valid = reading.valid();
    barcode.gs1HumanReadable = std::move(reading.humanReadable);
    for (TGS1Element& element : reading.elements)
      barcode.gs1Elements.push_back({std::move(element.ai), std::move(element.name),
                                     std::move(element.value), std::move(element.error)});
  }
  return barcode;
}

}  // namespace quillon
