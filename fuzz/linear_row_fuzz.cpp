// Every linear reader's DecodeRow on a row from the input: one byte picks the reader, one the
// hints, the rest are the row, either run widths (one byte each, the first run white, a width
// of 0 read as 1) or with the high bit of the reader byte raw pixels, eight a byte. The row is
// offered forward and reversed, as the row search does. The readers raise nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "oned/CodaBarReader.h"
#include "oned/Code128Reader.h"
#include "oned/Code39Reader.h"
#include "oned/Code93Reader.h"
#include "oned/EAN13Reader.h"
#include "oned/EAN8Reader.h"
#include "oned/ITFReader.h"
#include "oned/MultiFormatOneDReader.h"
#include "oned/MultiFormatUPCEANReader.h"
#include "oned/UPCEReader.h"

using namespace quillon;

namespace {

constexpr int MAX_ROW = 16384;

std::unique_ptr<TOneDReader> MakeReader(int which, const THintDictionary* hints) {
  switch (which % 10) {
    case 0: return std::make_unique<TCode128Reader>();
    case 1: return std::make_unique<TCode93Reader>();
    case 2: return std::make_unique<TITFReader>();
    case 3: return std::make_unique<TEAN13Reader>();
    case 4: return std::make_unique<TEAN8Reader>();
    case 5: return std::make_unique<TMultiFormatUPCEANReader>(hints);
    case 6: return std::make_unique<TUPCEReader>();
    case 7: return std::make_unique<TCode39Reader>();
    case 8: return std::make_unique<TCodaBarReader>();
    default: return std::make_unique<TMultiFormatOneDReader>(hints);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool rawPixels = data[0] & 0x80;
  const uint8_t flags = data[1];
  THintDictionary hints;
  if (flags & 1) hints.Add(TDecodeHintType::ASSUME_GS1);
  if (flags & 2) hints.Add(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int>{(flags >> 4) * 2, 0, -3, 100});
  if (flags & 4) hints.Add(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{(flags >> 4) % 3 ? 2 : 5, 0});
  if (flags & 16) hints.Add(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
  if (flags & 32) hints.Add(TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
  if (flags & 64) hints.Add(TDecodeHintType::RETURN_CODABAR_START_END);
  if (flags & 8)
    hints.Add(TDecodeHintType::POSSIBLE_FORMATS,
              TBarcodeFormatList{TBarcodeFormat::UPC_A, TBarcodeFormat::EAN_13, TBarcodeFormat::CODE_128,
                                 TBarcodeFormat::ITF, TBarcodeFormat::CODE_93, TBarcodeFormat::EAN_8});

  std::vector<bool> pixels;
  if (rawPixels) {
    for (size_t i = 2; i < size && pixels.size() < MAX_ROW; ++i)
      for (int b = 7; b >= 0; --b) pixels.push_back((data[i] >> b) & 1);
  } else {
    bool black = false;
    for (size_t i = 2; i < size; ++i, black = !black)
      for (int w = std::max<int>(data[i], 1); w > 0 && pixels.size() < MAX_ROW; --w) pixels.push_back(black);
  }
  TBitArray row(static_cast<int>(pixels.size()));
  for (size_t i = 0; i < pixels.size(); ++i) row.SetBit(static_cast<int>(i), pixels[i]);

  const std::unique_ptr<TOneDReader> reader = MakeReader(data[0] & 0x7f, &hints);
  const int width = row.Size();
  if (const auto result = reader->DecodeRow(7, row, &hints)) fuzz::ExpectSoundResult(*result, width, 8);
  row.Reverse();
  if (const auto result = reader->DecodeRow(7, row, nullptr)) fuzz::ExpectSoundResult(*result, width, 8);
  return 0;
}
