// The DataBar readers on rows of run widths, and DataBar Expanded's bit decoding. The first
// byte picks: even, the rest are rows of run widths (one byte each, the first run a bar, a 0
// byte ending a row) offered one after another to one reader, so that pairs from several rows
// join, and a symbol they complete is boxed from the rows offered so far as its neighbours;
// odd, the rest are the bits of Expanded data characters, eight a byte. Texts must be
// printable ASCII with the GS1 separator, boxes finite, and nothing may raise.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/BitArray.h"
#include "databar/DataBarReader.h"
#include "databar/ExpandedBits.h"

using namespace quillon;

namespace {

bool Printable(const std::string& text) {
  for (char c : text)
    if (c != '\x1D' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (data[0] & 1) {
    std::vector<bool> bits;
    for (size_t i = 1; i < size; ++i)
      for (int b = 7; b >= 0; --b) bits.push_back((data[i] >> b & 1) != 0);
    const auto text = DecodeExpandedBits(bits);
    if (text && !Printable(*text)) std::abort();
    return 0;
  }
  TDataBarReader reader(nullptr);
  std::vector<int> runs;
  std::vector<TBitArray> rows;
  const auto offer = [&] {
    if (runs.empty()) return;
    int width = 4;
    for (int w : runs) width += w;
    TBitArray row(width + 4);
    int x = 4;
    for (size_t i = 0; i < runs.size(); ++i) {
      for (int k = x; k < x + runs[i]; ++k) row.SetBit(k, i % 2 == 0);
      x += runs[i];
    }
    const TRowPlacement placement{0, static_cast<float>(data[0] >> 1), 1, 0};
    rows.push_back(row);
    if (const auto result = reader.DecodeRow(row, placement)) {
      if (!Printable(result->Text()) || result->Text().empty()) std::abort();
      size_t asked = 0;
      reader.Box(*result, placement, [&](const TRowPlacement&, TBitArray& out) {
        if (asked >= 2 * rows.size()) return false;
        out = rows[asked++ % rows.size()];
        return true;
      });
      for (const auto& p : result->ResultPoints())
        if (!p || !std::isfinite(p->x()) || !std::isfinite(p->y())) std::abort();
    }
    runs.clear();
  };
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0)
      offer();
    else
      runs.push_back(data[i]);
  }
  offer();
  return 0;
}
