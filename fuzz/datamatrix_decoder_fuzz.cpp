// The Data Matrix decoder on input bytes. The first byte picks one of the sizes (the rest of
// it modulo their number); with its high bit the remaining bytes are data codewords as error
// correction leaves them, given to the encodation parser alone; without it they are the
// size's module grid row by row, eight a byte, most significant bit first, missing ones light,
// and the bytes past the grid's a mask of unsure modules the same way (none when missing).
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
    const size_t cells = static_cast<size_t>(symbol.columns) * symbol.rows;
    const size_t gridBytes = (cells + 7) / 8;
    const auto grid = [&](size_t first) {
      TBitMatrix modules(symbol.columns, symbol.rows);
      for (size_t i = 0; i < cells; ++i) {
        const size_t bit = first * 8 + i;
        if (bit < bytes * 8 && ((payload[bit / 8] >> (7 - bit % 8)) & 1))
          modules.SetBit(static_cast<int>(i % symbol.columns), static_cast<int>(i / symbol.columns),
                         true);
      }
      return modules;
    };
    const TBitMatrix modules = grid(0);
    const TBitMatrix unsure = grid(gridBytes);
    if (auto decoded = DecodeModules(modules, symbol, charset, bytes > gridBytes ? &unsure : nullptr))
      content = std::move(decoded->content);
  }
  if (content && !fuzz::IsValidUtf8(content->text)) std::abort();
  return 0;
}
