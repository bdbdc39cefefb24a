#include "oned/OneDReader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/Helpers.h"

namespace quillon {
namespace {

// (x, y) of the turned image back in the upright one, rotatedHeight being the upright width.
TResultPoints Unrotated(const TResultPoints& points, int rotatedHeight) {
  TResultPoints upright;
  upright.reserve(points.size());
  for (const TResultPointPtr& p : points)
    upright.push_back(std::make_shared<TResultPoint>(rotatedHeight - p->y() - 1, p->x()));
  return upright;
}

// UPC-E, Codabar and Code 39 without its check character have checks that a misread row
// passes often enough to matter (UPC-E's parity and check digit are one in thirty; Codabar
// and plain Code 39 have none): their readings count only once a second row agrees.
bool NeedsSecondRow(const TReadResult& result, const THintDictionary* hints) {
  switch (result.BarcodeFormat()) {
    case TBarcodeFormat::UPC_E:
    case TBarcodeFormat::CODABAR:
      return true;
    case TBarcodeFormat::CODE_39:
      return !HasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
    default:
      return false;
  }
}

// At most this many readings wait for a second row; later ones are dropped.
constexpr size_t kMaxUnconfirmed = 8;

}  // namespace

std::unique_ptr<TReadResult> TOneDReader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TOneDReader::Decode(TBinaryBitmap& image,
                                                 const THintDictionary* hints) {
  if (auto result = scanRows(image, hints)) return result;
  if (!HasHint(hints, TDecodeHintType::TRY_HARDER) ||
      HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION) || !image.RotateSupported())
    return nullptr;
  std::unique_ptr<TBinaryBitmap> rotated = image.rotateCounterClockwise();
  auto result = scanRows(*rotated, hints);
  if (!result) return nullptr;
  result->putMetadata(TResultMetadataType::ORIENTATION, 270);
  result->setResultPoints(Unrotated(result->ResultPoints(), rotated->Height()));
  return result;
}

std::unique_ptr<TReadResult> TOneDReader::scanRows(TBinaryBitmap& image,
                                                   const THintDictionary* hints) {
  const int width = image.Width();
  const int height = image.Height();
  TBitArray row(width);
  // Only the attempts before the first reversed one may report points through a callback.
  THintDictionary withoutCallback;
  bool callbackRemoved = false;

  const int middle = height >> 1;
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  const int step = std::max(1, height >> (tryHarder ? 8 : 5));
  const int rowLimit = tryHarder ? height : 15;

  std::vector<std::pair<int, std::unique_ptr<TReadResult>>> unconfirmed;  // row, reading
  // The reading to return, or null while it waits for a second row.
  const auto confirmed = [&](int rowNumber, std::unique_ptr<TReadResult> result) {
    if (!NeedsSecondRow(*result, hints)) return result;
    for (auto& [earlierRow, earlier] : unconfirmed) {
      if (earlierRow != rowNumber && earlier->BarcodeFormat() == result->BarcodeFormat() &&
          earlier->Text() == result->Text())
        return std::move(earlier);
    }
    if (unconfirmed.size() < kMaxUnconfirmed) unconfirmed.emplace_back(rowNumber, std::move(result));
    return std::unique_ptr<TReadResult>();
  };
  // bits is row rowNumber, reversed or not; the reading's points in the row as it was fetched.
  const auto decode = [&](int rowNumber, const TBitArray& bits, bool reversed) {
    std::unique_ptr<TReadResult> result = DecodeRow(rowNumber, bits, hints);
    if (result && reversed) {
      TResultPoints points = result->ResultPoints();
      for (size_t i = 0; i < points.size() && i < 2; ++i)
        points[i] = std::make_shared<TResultPoint>(width - points[i]->x() - 1, points[i]->y());
      result->setResultPoints(std::move(points));
    }
    return result;
  };
  // A reading left waiting is offered the rows just beside its own, which the search steps
  // over: a symbol only a few rows tall is then confirmed before the search leaves it.
  const int besideStep = step > 1 ? std::max(1, step / 4) : 0;
  TBitArray beside(besideStep > 0 ? width : 0);
  const auto attempt = [&](int rowNumber, const TBitArray& bits, bool reversed) {
    std::unique_ptr<TReadResult> result = decode(rowNumber, bits, reversed);
    if (!result) return result;
    if ((result = confirmed(rowNumber, std::move(result)))) return result;
    for (int near : {rowNumber - besideStep, rowNumber + besideStep}) {
      if (besideStep == 0 || near < 0 || near >= height) continue;
      if (image.getBlackRow(near, beside) == nullptr) continue;
      if (reversed) beside.Reverse();
      if (auto nearResult = decode(near, beside, reversed))
        if ((result = confirmed(near, std::move(nearResult)))) return result;
    }
    return result;
  };

  for (int x = 0; x < rowLimit; ++x) {
    const int offset = (x & 1) != 0 ? -((x + 1) >> 1) : (x + 1) >> 1;
    const int rowNumber = middle + step * offset;
    if (rowNumber < 0 || rowNumber >= height) break;
    if (image.getBlackRow(rowNumber, row) == nullptr) continue;

    if (auto reported = attempt(rowNumber, row, false)) return reported;

    row.Reverse();
    if (!callbackRemoved && HasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
      for (const auto& [key, value] : *hints)
        if (key != TDecodeHintType::NEED_RESULT_POINT_CALLBACK) withoutCallback.Add(key, value);
      hints = &withoutCallback;
      callbackRemoved = true;
    }
    if (auto reported = attempt(rowNumber, row, true)) return reported;
  }
  return nullptr;
}

bool TOneDReader::recordPattern(const TBitArray& row, int start, std::span<int> counters) {
  const int n = static_cast<int>(counters.size());
  std::fill(counters.begin(), counters.end(), 0);
  const int size = row.Size();
  if (start >= size || start < 0 || n == 0) return false;
  bool black = row.GetBit(start);
  int position = 0;
  for (int i = start;;) {
    const int end = runEnd(row, i, black);
    counters[position] += end - i;
    // The last counter's run may end with the row.
    if (end >= size) return position == n - 1;
    if (++position == n) return true;
    black = !black;
    i = end;
  }
}

int TOneDReader::patternVariance(std::span<const int> counters, std::span<const int> pattern,
                                 int elementLimit) {
  // Widened to 64 bits so that runs of any length stay exact; within 32 bits the values are
  // those of 32-bit arithmetic.
  const size_t n = counters.size();
  int64_t pixelCount = 0;
  int64_t moduleCount = 0;
  for (size_t i = 0; i < n; ++i) {
    pixelCount += counters[i];
    moduleCount += pattern[i];
  }
  if (pixelCount < moduleCount || moduleCount <= 0) return VARIANCE_REJECTED;
  const int64_t moduleWidth = (pixelCount << VARIANCE_SHIFT) / moduleCount;
  const int64_t scaledLimit = signedShiftRight(VARIANCE_SHIFT, elementLimit * moduleWidth);
  int64_t deviationSum = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t variance =
        std::abs((static_cast<int64_t>(counters[i]) << VARIANCE_SHIFT) - pattern[i] * moduleWidth);
    if (variance > scaledLimit) return VARIANCE_REJECTED;
    deviationSum += variance;
  }
  return static_cast<int>(deviationSum / pixelCount);
}

}  // namespace quillon
