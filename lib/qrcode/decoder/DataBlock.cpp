/*
 * Deals the interleaved codewords of a symbol back into its Reed-Solomon blocks. Empty blocks of
 * the right lengths are made first and then filled in stream order: the data codewords that all
 * blocks have, the extra one of the longer blocks, and last the error-correction codewords.
 */
#include "qrcode/decoder/DataBlock.h"

#include "core/Exceptions.h"

namespace quillon {

std::vector<TDataBlock> TDataBlock::getDataBlocks(const TByteArray& rawCodewords,
                                                  const TVersion& version,
                                                  const TErrorCorrectionLevel& ecLevel) {
  // The loops below index rawCodewords without a check of their own and rely on this length.
  if (static_cast<int>(rawCodewords.size()) != version.TotalCodewords())
    throw TInvalidArgumentError("Arguments in error");
  const TVersion::TECBlocks& ecBlocks = version.getECBlocksForLevel(ecLevel);
  const int ecPerBlock = ecBlocks.ecCodewordsPerBlock();
  std::vector<TDataBlock> result;
  result.reserve(ecBlocks.NumBlocks());
  for (const TVersion::TECB& group : ecBlocks.getECBlocks())
    for (int i = 0; i < group.count(); ++i)
      result.emplace_back(group.dataCodewords(),
                          TByteArray(static_cast<size_t>(group.dataCodewords()) + ecPerBlock));

  // All blocks have the same length except that the later ones may be one data codeword
  // longer.
  const int numResultBlocks = static_cast<int>(result.size());
  // With two blocks of 15 data codewords, two of 16 and 18 error-correction codewords each, this
  // is 33, longerBlocksStartAt becomes 2 and the shorter data length 15. The loops then take 60, 2
  // and 72 codewords, 134 in all.
  const int shorterBlocksTotalCodewords = static_cast<int>(result[0].codewords.size());
  int longerBlocksStartAt = numResultBlocks - 1;
  while (longerBlocksStartAt >= 0 &&
         static_cast<int>(result[longerBlocksStartAt].codewords.size()) !=
             shorterBlocksTotalCodewords)
    --longerBlocksStartAt;
  ++longerBlocksStartAt;
  const int shorterBlocksNumDataCodewords = shorterBlocksTotalCodewords - ecPerBlock;

  int rawCodewordsOffset = 0;
  for (int i = 0; i < shorterBlocksNumDataCodewords; ++i)
    for (int j = 0; j < numResultBlocks; ++j)
      result[j].codewords[i] = rawCodewords[rawCodewordsOffset++];
  for (int j = longerBlocksStartAt; j < numResultBlocks; ++j)
    result[j].codewords[shorterBlocksNumDataCodewords] = rawCodewords[rawCodewordsOffset++];
  const int max = static_cast<int>(result[0].codewords.size());
  for (int i = shorterBlocksNumDataCodewords; i < max; ++i)
    for (int j = 0; j < numResultBlocks; ++j) {
      // In a longer block the extra data codeword pushes the error-correction codewords one place
      // back.
      const int offset = j < longerBlocksStartAt ? i : i + 1;
      result[j].codewords[offset] = rawCodewords[rawCodewordsOffset++];
    }
  return result;
}

}  // namespace quillon
