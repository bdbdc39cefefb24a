#pragma once

#include <optional>
#include <string>

#include "core/ResultMetadataType.h"
#include "datamatrix/DecodedContent.h"

namespace quillon::datamatrix {

// Turns the corrected data codewords of a symbol into its message: ASCII (digit pairs, upper
// shift), C40, Text, X12, EDIFACT and Base 256, pad, FNC1, ECI, structured append, reader
// programming and the 05/06 macros. defaultCharset names the character set of bytes before
// any ECI (ISO-8859-1 when empty). Empty for a stream the encodation rules do not allow.
std::optional<DecodedContent> DecodeEncodation(const TByteArray& codewords,
                                               const std::string& defaultCharset = {});

}  // namespace quillon::datamatrix
