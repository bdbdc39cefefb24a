/*
 * Copies a reader's internal result into the public Barcode value. Fields with a direct
 * counterpart are copied first, then gaps are filled from the metadata map or derived: level,
 * bytes, corners and orientation. Metadata without a field of its own is kept by name as text. The
 * GS1 step comes last because it parses the text and identifier already stored in the barcode.
 */
#include "api/BarcodeOf.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "common/GS1.h"

namespace quillon {
namespace {

// Null both when the result has no metadata at all and when the key is absent. The pointer refers
// into result and lives no longer than its map.
const TMetadataValue* Find(const TReadResult& result, TResultMetadataType key) {
  const auto& metadata = result.ResultMetaData();
  if (!metadata) return nullptr;
  auto it = metadata->find(key);
  return it == metadata->end() ? nullptr : &it->second;
}

// A value of another type counts as absent, since get_if gives null for it.
const std::string* FindText(const TReadResult& result, TResultMetadataType key) {
  const TMetadataValue* value = Find(result, key);
  return value != nullptr ? std::get_if<std::string>(value) : nullptr;
}

// The rounded angle lies in -180 .. 180; adding 360 before the remainder brings it to 0 .. 359.
// From (0,0) to (0,-10) is -90, which becomes 270.
int Degrees(const Point& from, const Point& to) {
  const double degrees = std::atan2(to.y - from.y, to.x - from.x) * 180 / M_PI;
  return (static_cast<int>(std::lround(degrees)) + 360) % 360;
}

}  // namespace

Barcode BarcodeOf(const TReadResult& result) {
  Barcode barcode;
  barcode.text = result.Text();
  barcode.rawBytes = result.RawBytes();
  barcode.format = result.BarcodeFormat();
  barcode.ecLevel = result.ECLevel();
  // The level set on the result itself wins; the metadata only fills an empty one.
  if (const std::string* level = FindText(result, TResultMetadataType::ERROR_CORRECTION_LEVEL);
      barcode.ecLevel.empty() && level != nullptr)
    barcode.ecLevel = *level;
  barcode.version = result.Version();
  barcode.symbologyIdentifier = result.SymbologyIdentifier();
  const TStructuredAppend& sequence = result.StructuredAppend();
  barcode.structuredAppend = {sequence.index, sequence.count, sequence.id};
  barcode.eci = result.HasECI();
  barcode.readerInit = result.ReaderInit();
  if (const std::string* addOn = FindText(result, TResultMetadataType::UPC_EAN_EXTENSION))
    barcode.addOn = *addOn;
  if (const auto* segments = Find(result, TResultMetadataType::BYTE_SEGMENTS))
    if (const auto* list = std::get_if<TByteSegments>(segments))
      for (const TByteArray& segment : *list)
        barcode.bytes.insert(barcode.bytes.end(), segment.begin(), segment.end());
  // Without byte segments the bytes of the text stand in, so bytes is empty only when the text is
  // too.
  if (barcode.bytes.empty()) barcode.bytes.assign(barcode.text.begin(), barcode.text.end());

  // The corners the reader measured; else the ends of its points (a linear symbol's line).
  for (const PointF& corner : result.Position())
    barcode.position.push_back({static_cast<float>(corner.x), static_cast<float>(corner.y)});
  const TResultPoints& points = result.ResultPoints();
  // A single point is pushed twice, as both ends, so a position made from points has two entries.
  if (barcode.position.empty() && !points.empty()) {
    barcode.position.push_back({points.front()->x(), points.front()->y()});
    barcode.position.push_back({points.back()->x(), points.back()->y()});
  }
  // A reader's own orientation wins over one worked out from the first two corners. A position
  // made from result points yields none, as the test is on result.Position().
  const TMetadataValue* turned = Find(result, TResultMetadataType::ORIENTATION);
  if (const int* degrees = turned != nullptr ? std::get_if<int>(turned) : nullptr)
    barcode.orientation = *degrees;
  else if (result.Position().size() >= 2)
    barcode.orientation = Degrees(barcode.position[0], barcode.position[1]);

  if (const auto& metadata = result.ResultMetaData()) {
    for (const auto& [key, value] : *metadata) {
      // These keys already went into fields of their own above and are not repeated by name.
      if (key == TResultMetadataType::ORIENTATION || key == TResultMetadataType::BYTE_SEGMENTS ||
          key == TResultMetadataType::ERROR_CORRECTION_LEVEL ||
          key == TResultMetadataType::UPC_EAN_EXTENSION)
        continue;
      const std::string name(MetadataName(key));
      // Values that are neither a number nor a text are left out.
      if (const int* number = std::get_if<int>(&value))
        barcode.metadata[name] = std::to_string(*number);
      else if (const std::string* text = std::get_if<std::string>(&value))
        barcode.metadata[name] = *text;
    }
  }
  // Runs after the loop above, so a named entry replaces a keyed one of the same name.
  for (const auto& [name, value] : result.NamedMetadata()) barcode.metadata[name] = value;

  // Every GS1 symbol goes through the one element-string parser, whatever its format; a text
  // read with ASSUME_GS1 starts with the identifier itself.
  if (result.IsGS1() || IsGS1Identifier(barcode.symbologyIdentifier)) {
    // A view into barcode.text: dropping the identifier here leaves the public text unchanged.
    std::string_view data = barcode.text;
    if (data.starts_with(barcode.symbologyIdentifier))
      data.remove_prefix(barcode.symbologyIdentifier.size());
    TGS1Reading reading = ParseGS1(data);
    barcode.gs1 = true;
    // Asked while the reading is still whole; the lines below move its contents out.
    barcode.gs1Valid = reading.valid();
    barcode.gs1HumanReadable = std::move(reading.humanReadable);
    for (TGS1Element& element : reading.elements)
      barcode.gs1Elements.push_back({std::move(element.ai), std::move(element.name),
                                     std::move(element.value), std::move(element.error)});
  }
  return barcode;
}

}  // namespace quillon
