#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "qrcode/decoder/ErrorCorrectionLevel.h"

namespace quillon::test {

// The four error-correction levels in ordinal order, with the names the encoders take.
inline const char* const kLevelNames[] = {"L", "M", "Q", "H"};
inline const TErrorCorrectionLevel* const kLevels[] = {
    &TErrorCorrectionLevel::L(), &TErrorCorrectionLevel::M(), &TErrorCorrectionLevel::Q(),
    &TErrorCorrectionLevel::H()};

// One symbol for an independent encoder: its command-line options and the data bytes.
struct TSymbolJob {
  std::string options;  // e.g. "-v 5 -l Q -8" for qrencode, "--eci=26" for zint
  std::string data;
};

// Byte-mode text that fills a symbol of the version at level H, so it fits every level.
std::string FillingText(int version);

// Module grids (one bit per module, set = dark, no quiet zone) of the symbols qrencode makes
// for the jobs, all made by one shell; an empty entry where qrencode refused the job.
std::vector<std::optional<TBitMatrix>> QrencodeSymbols(const std::vector<TSymbolJob>& jobs);

// The same through zint's QR Code symbology, read from its hexadecimal dump.
std::vector<std::optional<TBitMatrix>> ZintSymbols(const std::vector<TSymbolJob>& jobs);

// The grid transposed about its main diagonal: the symbol seen mirrored.
TBitMatrix Transposed(const TBitMatrix& grid);

// Flips the modules of both format-information copies at the given bit positions (0 to 14 in
// reading order; the split copy at the positions 5 further on).
void DamageFormatInformation(TBitMatrix& grid, std::initializer_list<int> bits);
// Flips five modules of each version-information block.
void DamageVersionInformation(TBitMatrix& grid);

}  // namespace quillon::test
