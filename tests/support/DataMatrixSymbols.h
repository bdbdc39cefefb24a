#pragma once

#include <optional>
#include <string>

#include "core/BitMatrix.h"

namespace quillon::test {

// Module grids of Data Matrix symbols made by the independent encoders, set = dark, without
// quiet zones. Each fails the test and returns nothing when the encoder refuses.

// zint's module dump for its options (e.g. "--vers=5 --gs1") and data (quoted here).
std::optional<TBitMatrix> ZintDataMatrix(const std::string& args, const std::string& data);
// dmtxwrite's preview for its options (e.g. "-e c -s 16x16"), data given on its input.
std::optional<TBitMatrix> DmtxwriteDataMatrix(const std::string& args, const std::string& data);
// iec16022's text output for its options (e.g. "-e CCCTTT"), data given on its input.
std::optional<TBitMatrix> Iec16022DataMatrix(const std::string& args, const std::string& data);

}  // namespace quillon::test
