// The Data Matrix decoder on input bytes. The first byte picks one of the sizes (the rest of
// it modulo their number); with its high bit the remaining bytes are data codewords as error
// correction leaves them, given to the encodation parser alone; without it they are the
// size's module grid row by row, eight a byte, most significant bit first, missing ones light.
// The second byte picks the default character set.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "datamatrix/Decoder.h"
#include "datamatrix/Encodation.h"

using namespace quillon;
using namespace quillon::datamatrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto sizes = AllSymbolSizes();
  const SymbolSize& symbol = sizes[(data[0] & 0x7F) % sizes.size()];
  const std::string charset = (data[1] & 1) ? "SJIS" : "";
  const uint8_t* payload = data + 2;
  const size_t bytes = size - 2;
  std::optional<DecodedContent> content;
  if (data[0] & 0x80) {
    content = DecodeEncodation(TByteArray(payload, payload + bytes), charset);
  } else {
    TBitMatrix modules(symbol.columns, symbol.rows);
    for (int y = 0; y < symbol.rows; ++y) {
      for (int x = 0; x < symbol.columns; ++x) {
        const size_t i = static_cast<size_t>(y) * symbol.columns + x;
        if (i < bytes * 8 && ((payload[i / 8] >> (7 - i % 8)) & 1)) modules.SetBit(x, y, true);
      }
    }
    if (auto decoded = DecodeModules(modules, symbol, charset)) content = std::move(decoded->content);
  }
  if (content && !fuzz::IsValidUtf8(content->text)) std::abort();
  return 0;
}
