#pragma once

#include <memory>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Bullseye.h"
#include "core/ReadResult.h"

namespace quillon {

// The MaxiCode symbols of a black matrix as MAXICODE results: the text (modes 2 and 3 with
// the carrier's postal code, country and class of service put in), the content bytes as one
// byte segment, the corrected data codewords as raw bytes, the grid's corners, the
// identifier ]U0 .. ]U3, "mode N" as version, "standard" or "enhanced" as error-correction
// level, structured append, ECI, reader programming (mode 6), and the carrier fields as
// POSTAL_CODE, COUNTRY and SERVICE_CLASS. all: every symbol, else at most the first. Raises
// nothing for malformed symbols.
std::vector<std::unique_ptr<TReadResult>> ReadMaxiCodeResults(const TBitMatrix& image, bool all);
// As above, from the bullseyes of MaxiCodeBullseyes() in image, found by the caller.
std::vector<std::unique_ptr<TReadResult>> ReadMaxiCodeResultsAround(const TBitMatrix& image, bool all,
                                                                    const std::vector<Bullseye>& eyes);

// The bullseye shape MaxiCode symbols are searched by, and how many candidates are tried: a
// caller that searches for other shapes too may find them all at once and pass them as eyes.
BullseyeQuery MaxiCodeBullseyes();

}  // namespace quillon
