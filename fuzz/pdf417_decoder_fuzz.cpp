// The PDF417 and MicroPDF417 codeword decoders on codewords from the input: byte 0 picks
// the symbol (below 34 a MicroPDF417 size, else PDF417 at EC level byte0 % 9), byte 1 the
// hints, then two bytes a codeword (value modulo 929; 0xFFFF an erasure). The message parser
// also sees the codewords directly, without error correction.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "pdf417/PDF417Symbol.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::vector<int> codewords;
  for (size_t i = 2; i + 1 < size && codewords.size() < 1000; i += 2) {
    const int v = data[i] << 8 | data[i + 1];
    codewords.push_back(v == 0xFFFF ? -1 : v % 929);
  }
  THintDictionary hints;
  if (data[1] & 1) hints.Add(TDecodeHintType::CHARACTER_SET, std::string("SJIS"));
  const THintDictionary* h = (data[1] & 1) ? &hints : nullptr;
  fuzz::ExpectOnlyMalformedDataReports([&] {
    std::optional<pdf417::TDecodedSymbol> symbol =
        data[0] < 34 ? pdf417::DecodeMicroPDF417(codewords, data[0], h)
                     : pdf417::DecodePDF417(codewords, data[0] % 9, h);
    if (symbol && !fuzz::IsValidUtf8(symbol->message.text)) std::abort();
    std::vector<int> plain;
    for (int c : codewords) plain.push_back(c < 0 ? 0 : c);
    const auto message = pdf417::DecodeMessage(plain, data[1] & 2 ? 0 : 1, h);
    if (message && !fuzz::IsValidUtf8(message->text)) std::abort();
  });
  return 0;
}
