// The Reed-Solomon decoder on a block from the input: one byte picks the field (low three
// bits) and the number of erasures (the rest), one the number of error-correction codewords,
// the rest are the codewords, one byte each in fields
// of up to 256 elements and two bytes each (values may lie outside the field) in larger ones.
#include <cstdint>
#include <vector>

#include "common/reedsolomon/ReedSolomonDecoder.h"

using namespace quillon;

namespace {

const TGenericGF& Field(int which) {
  switch (which % 8) {
    case 0: return TGenericGF::QRCodeField256();
    case 1: return TGenericGF::DataMatrixField256();
    case 2: return TGenericGF::AztecData8();
    case 3: return TGenericGF::AztecData6();
    case 4: return TGenericGF::AztecParam();
    case 5: return TGenericGF::MaxiCodeField64();
    case 6: return TGenericGF::AztecData10();
    default: return TGenericGF::AztecData12();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const TGenericGF& field = Field(data[0]);
  std::vector<int> received;
  if (field.size() > 256) {
    for (size_t i = 2; i + 1 < size; i += 2) received.push_back(data[i] << 8 | data[i + 1]);
  } else {
    for (size_t i = 2; i < size; ++i) received.push_back(data[i]);
  }
  const int twoS = data[1] % (received.size() + 3);
  // Erasure positions spread over the block; they may repeat or run past its end, which the
  // decoder must refuse.
  std::vector<int> erasures;
  const int n = static_cast<int>(received.size());
  for (int k = 0; k < data[0] >> 3; ++k) erasures.push_back((k * 37 + data[1]) % (n + 2));
  TReedSolomonDecoder decoder(field);
  decoder.decode(received, twoS, erasures);
  return 0;
}
