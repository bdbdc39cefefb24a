#pragma once

#include <memory>
#include <vector>

#include "core/BitMatrix.h"
#include "core/DecodeHintType.h"
#include "core/LuminanceSource.h"
#include "core/ReadResult.h"
#include "core/RunComponents.h"

namespace quillon {

// Reads the QR symbols of a black matrix whose finder patterns are found as nested shapes
// rather than as rows of 1:1:3:1:1 runs, which survives perspective, turns near 45 degrees
// and uneven module sizes; any binarization of the image may be given. Each result is a
// QR_CODE result like the QR reader's, with the finder centres bottom-left, top-left,
// top-right (first and third exchanged when read mirrored). all: every symbol, else at most
// the first. grey, when given, is the greyscale the matrix was made from (same size): a grid
// that does not read from the matrix is sampled from it once more. Raises nothing for
// malformed symbol data; hints may be null. components, when given, are the image's run
// components, labelled once for a scan's several readers.
std::vector<std::unique_ptr<TReadResult>> ReadQRCodesByShape(
    const TBitMatrix& image, const THintDictionary* hints, bool all,
    const TLuminanceSource* grey = nullptr, const RunComponents* components = nullptr);

}  // namespace quillon
