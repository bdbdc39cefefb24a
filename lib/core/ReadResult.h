#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/BarcodeFormat.h"
#include "core/ResultMetadataType.h"
#include "core/ResultPoint.h"

namespace quillon {

using TResultPoints = std::vector<TResultPointPtr>;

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

 private:
  std::string FText;
  std::shared_ptr<TMetadataDictionary> FResultMetadata;
  TByteArray FRawBytes;
  TResultPoints FResultPoints;
  TBarcodeFormat FBarcodeFormat;
};

}  // namespace quillon
