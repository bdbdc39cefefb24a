// The bit-stream parser on raw data codewords: one byte picks the version (1 to 40), one the
// error-correction level (or none) and the hints, the rest are the codewords (at least one: a
// symbol always has some).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "qrcode/decoder/DecodedBitStreamParser.h"

using namespace quillon;

namespace {

const char* const CHARACTER_SETS[] = {"SJIS", "UTF-8", "ISO-8859-1", "GB2312", "EUC-JP", "bogus"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const TVersion* version = TVersion::getVersionForNumber(data[0] % 40 + 1);
  const uint8_t flags = data[1];
  const TErrorCorrectionLevel* ecLevel =
      (flags & 4) ? nullptr : &TErrorCorrectionLevel::forBits(flags & 3);
  THintDictionary hints;
  if (flags & 8) hints.Add(TDecodeHintType::CHARACTER_SET, std::string(CHARACTER_SETS[(flags >> 4) % 6]));
  const TByteArray bytes(data + 2, data + size);
  fuzz::ExpectOnlyMalformedDataReports([&] {
    const auto result =
        TDecodedBitStreamParser::decode(bytes, *version, ecLevel, (flags & 8) ? &hints : nullptr);
    if (result && !fuzz::IsValidUtf8(result->Text())) std::abort();
  });
  return 0;
}
