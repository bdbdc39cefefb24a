#include "qrcode/decoder/QRDecoder.h"

#include "qrcode/decoder/BitMatrixParser.h"
#include "qrcode/decoder/DataBlock.h"
#include "qrcode/decoder/DecodedBitStreamParser.h"

namespace quillon {

std::unique_ptr<TDecoderResult> TQRDecoder::decode(TBitMatrix& bits, const THintDictionary* hints) {
  const std::unique_ptr<TBitMatrixParser> parser = TBitMatrixParser::createBitMatrixParser(bits);
  if (!parser) return nullptr;
  if (auto result = decodeParsed(*parser, hints)) return result;

  // Undo the unmasking of the first attempt, then read everything transposed.
  parser->remask();
  parser->setMirror(true);
  if (parser->readVersion() == nullptr) return nullptr;
  if (!parser->readFormatInformation()) return nullptr;
  parser->mirror();
  std::unique_ptr<TDecoderResult> result = decodeParsed(*parser, hints);
  if (result) result->setOther(std::make_unique<TQRCodeDecoderMetaData>(true));
  return result;
}

std::unique_ptr<TDecoderResult> TQRDecoder::decodeParsed(TBitMatrixParser& parser,
                                                         const THintDictionary* hints) {
  const TVersion* version = parser.readVersion();
  if (version == nullptr) return nullptr;
  const std::optional<TFormatInformation> formatInfo = parser.readFormatInformation();
  if (!formatInfo) return nullptr;
  const TErrorCorrectionLevel& ecLevel = formatInfo->ErrorCorrectionLevel();
  const TByteArray codewords = parser.readCodewords();
  if (codewords.empty()) return nullptr;
  std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(codewords, *version, ecLevel);

  int totalBytes = 0;
  for (const TDataBlock& dataBlock : dataBlocks) totalBytes += dataBlock.getNumDataCodewords();
  TByteArray resultBytes;
  resultBytes.reserve(totalBytes);
  for (TDataBlock& dataBlock : dataBlocks) {
    TByteArray& codewordBytes = dataBlock.getCodewords();
    const int numDataCodewords = dataBlock.getNumDataCodewords();
    if (!correctBlock(codewordBytes, numDataCodewords)) return nullptr;
    resultBytes.insert(resultBytes.end(), codewordBytes.begin(),
                       codewordBytes.begin() + numDataCodewords);
  }
  return TDecodedBitStreamParser::decode(resultBytes, *version, &ecLevel, hints);
}

bool TQRDecoder::correctBlock(TByteArray& codewordBytes, int numDataCodewords) {
  codewordsInts.assign(codewordBytes.begin(), codewordBytes.end());
  const int numECCodewords = static_cast<int>(codewordBytes.size()) - numDataCodewords;
  if (!rsDecoder.decode(codewordsInts, numECCodewords)) return false;
  // Only the data codewords are needed from here on.
  for (int i = 0; i < numDataCodewords; ++i)
    codewordBytes[i] = static_cast<uint8_t>(codewordsInts[i]);
  return true;
}

}  // namespace quillon
