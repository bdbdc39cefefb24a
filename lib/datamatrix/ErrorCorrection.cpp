#include "datamatrix/ErrorCorrection.h"

#include "common/reedsolomon/ReedSolomonDecoder.h"

namespace quillon::datamatrix {
namespace {

// ecShift: where block b's error correction starts after the data, as an offset to b.
std::optional<TByteArray> CorrectBlocks(const std::vector<int>& codewords, const SymbolSize& size,
                                        int ecShift, std::span<const int> erasures) {
  const TReedSolomonDecoder decoder(TGenericGF::DataMatrixField256());
  const int blocks = size.blocks;
  const int ecPerBlock = size.BlockEcCodewords();
  TByteArray data(static_cast<size_t>(size.dataCodewords));
  std::vector<int> block, blockErasures;
  for (int b = 0; b < blocks; ++b) {
    const int dataCount = size.BlockDataCodewords(b);
    block.clear();
    for (int k = 0; k < dataCount; ++k) block.push_back(codewords[b + k * blocks]);
    const int ecLane = (b + ecShift + blocks) % blocks;
    const int ecStart = size.dataCodewords + ecLane;
    for (int k = 0; k < ecPerBlock; ++k) block.push_back(codewords[ecStart + k * blocks]);
    blockErasures.clear();
    for (const int e : erasures) {
      if (e < size.dataCodewords && e % blocks == b)
        blockErasures.push_back(e / blocks);
      else if (e >= size.dataCodewords && (e - size.dataCodewords) % blocks == ecLane)
        blockErasures.push_back(dataCount + (e - size.dataCodewords) / blocks);
    }
    // Erasures fill what they cost with any codewords: half the error correction stays to
    // tell a wrong grid from a right one.
    if (2 * static_cast<int>(blockErasures.size()) > ecPerBlock ||
        !decoder.decode(block, ecPerBlock, blockErasures))
      return std::nullopt;
    for (int k = 0; k < dataCount; ++k)
      data[static_cast<size_t>(b + k * blocks)] = static_cast<uint8_t>(block[k]);
  }
  return data;
}

}  // namespace

std::optional<TByteArray> CorrectCodewords(const std::vector<int>& codewords,
                                           const SymbolSize& size,
                                           std::span<const int> erasures) {
  if (static_cast<int>(codewords.size()) != size.TotalCodewords()) return std::nullopt;
  for (const int e : erasures)
    if (e < 0 || e >= size.TotalCodewords()) return std::nullopt;
  // Codeword i of the symbol belongs to block i mod blocks, data and error correction alike;
  // where the data does not divide evenly (144x144) the error correction of block b starts a
  // few codewords into the interleave.
  const int uneven = size.dataCodewords % size.blocks;
  if (auto data = CorrectBlocks(codewords, size, -uneven, erasures)) return data;
  // libdmtx writes 144x144 with each block's error correction from the interleave's start.
  if (uneven != 0) return CorrectBlocks(codewords, size, 0, erasures);
  return std::nullopt;
}

}  // namespace quillon::datamatrix
