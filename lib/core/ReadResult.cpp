/*
 * Holds what a reader found and gathers metadata and points added afterwards. The metadata
 * dictionary is created or adopted on first need, so it stays null until then.
 */
#include "core/ReadResult.h"

#include "core/Exceptions.h"

namespace quillon {

TReadResult::TReadResult(std::string text, TByteArray rawBytes, TResultPoints resultPoints,
                         TBarcodeFormat format)
    : FText(std::move(text)),
      FRawBytes(std::move(rawBytes)),
      FResultPoints(std::move(resultPoints)),
      FBarcodeFormat(format) {
  // Either text or bytes is enough; only a result with neither is refused.
  if (FText.empty() && FRawBytes.empty()) throw TInvalidArgumentError("Text and bytes are null.");
}

void TReadResult::putMetadata(TResultMetadataType type, TMetadataValue value) {
  if (!FResultMetadata) FResultMetadata = std::make_shared<TMetadataDictionary>();
  FResultMetadata->insert_or_assign(type, std::move(value));
}

void TReadResult::PutAllMetaData(const std::shared_ptr<TMetadataDictionary>& metaData) {
  if (!metaData) return;
  if (!FResultMetadata) {
    // The dictionary itself is adopted, not copied, so later putMetadata calls also change the
    // caller's.
    FResultMetadata = metaData;
    return;
  }
  // On a key present in both, the incoming value wins.
  for (const auto& [key, value] : *metaData) FResultMetadata->insert_or_assign(key, value);
}

void TReadResult::addResultPoints(const TResultPoints& newPoints) {
  if (FResultPoints.empty()) {
    FResultPoints = newPoints;
    return;
  }
  FResultPoints.insert(FResultPoints.end(), newPoints.begin(), newPoints.end());
}

}  // namespace quillon
