#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/BarcodeFormat.h"
#include "core/Geometry.h"
#include "core/ResultMetadataType.h"
#include "core/ResultPoint.h"

namespace quillon {

using TResultPoints = std::vector<TResultPointPtr>;

// A symbol's place in a structured append sequence: several symbols carrying one message.
struct TStructuredAppend {
  int index = -1;  // 0-based; -1: the symbol is not part of a sequence
  int count = -1;  // symbols in the sequence; -1 when the symbol does not say
  std::string id;  // what the symbols of one sequence share (QR: its parity byte)
  bool operator==(const TStructuredAppend&) const = default;
};

// One decoded symbol, owned by whoever receives it. Points and the metadata dictionary are
// shared: after addResultPoints or PutAllMetaData two results may refer to the same objects.
class TReadResult {
 public:
  // Raises TInvalidArgumentError "Text and bytes are null." when text and rawBytes are both
  // empty (so an empty text without raw bytes cannot be reported).
  TReadResult(std::string text, TByteArray rawBytes, TResultPoints resultPoints,
              TBarcodeFormat format);

  const std::string& Text() const { return FText; }
  void setText(std::string text) { FText = std::move(text); }
  const TByteArray& RawBytes() const { return FRawBytes; }
  void setRawBytes(TByteArray rawBytes) { FRawBytes = std::move(rawBytes); }
  const TResultPoints& ResultPoints() const { return FResultPoints; }
  void setResultPoints(TResultPoints points) { FResultPoints = std::move(points); }
  TBarcodeFormat BarcodeFormat() const { return FBarcodeFormat; }
  // Null until the first entry is put.
  const std::shared_ptr<TMetadataDictionary>& ResultMetaData() const { return FResultMetadata; }
  void setResultMetaData(std::shared_ptr<TMetadataDictionary> metadata) {
    FResultMetadata = std::move(metadata);
  }

  // Adds the entry or replaces the value of a key already present.
  void putMetadata(TResultMetadataType type, TMetadataValue value);
  // Null does nothing. Without a dictionary of its own the result adopts metaData itself;
  // otherwise every entry of metaData is put into the result's dictionary.
  void PutAllMetaData(const std::shared_ptr<TMetadataDictionary>& metaData);
  // Without points the result adopts newPoints; otherwise they are appended in order.
  void addResultPoints(const TResultPoints& newPoints);

  // What the reader that decoded the symbol knows of it, set by that reader; the public API
  // copies these as they are. Empty or default where the symbology has no such thing.
  // The AIM symbology identifier: "]Q1", "]C1", "]E0", ...
  const std::string& SymbologyIdentifier() const { return FSymbologyIdentifier; }
  void setSymbologyIdentifier(std::string identifier) {
    FSymbologyIdentifier = std::move(identifier);
  }
  // The version or size: "3" (QR), "16x16" (Data Matrix).
  const std::string& Version() const { return FVersion; }
  void setVersion(std::string version) { FVersion = std::move(version); }
  // The error-correction level as the symbology names it: "L", "M", "Q", "H" (QR).
  const std::string& ECLevel() const { return FECLevel; }
  void setECLevel(std::string level) { FECLevel = std::move(level); }
  const TStructuredAppend& StructuredAppend() const { return FStructuredAppend; }
  void setStructuredAppend(TStructuredAppend sequence) { FStructuredAppend = std::move(sequence); }
  // The data is GS1 (FNC1 in the first position), declares ECI character sets, or asks the
  // reader to initialise itself (reader programming).
  bool IsGS1() const { return FGS1; }
  void setGS1(bool on) { FGS1 = on; }
  bool HasECI() const { return FECI; }
  void setECI(bool on) { FECI = on; }
  bool ReaderInit() const { return FReaderInit; }
  void setReaderInit(bool on) { FReaderInit = on; }
  // The symbol's corners in the image, clockwise from its top-left as it reads; empty when
  // the reader gives ResultPoints only (linear: the ends of the scanned line).
  const std::vector<PointF>& Position() const { return FPosition; }
  void setPosition(std::vector<PointF> corners) { FPosition = std::move(corners); }
  // Format-specific facts by name, beyond the metadata keys ("SEGMENT_COUNT": "3").
  const std::vector<std::pair<std::string, std::string>>& NamedMetadata() const {
    return FNamedMetadata;
  }
  void putNamedMetadata(std::string name, std::string value) {
    FNamedMetadata.emplace_back(std::move(name), std::move(value));
  }

 private:
  std::string FText;
  std::shared_ptr<TMetadataDictionary> FResultMetadata;
  TByteArray FRawBytes;
  TResultPoints FResultPoints;
  TBarcodeFormat FBarcodeFormat;
  std::string FSymbologyIdentifier;
  std::string FVersion;
  std::string FECLevel;
  TStructuredAppend FStructuredAppend;
  bool FGS1 = false;
  bool FECI = false;
  bool FReaderInit = false;
  std::vector<PointF> FPosition;
  std::vector<std::pair<std::string, std::string>> FNamedMetadata;
};

}  // namespace quillon
