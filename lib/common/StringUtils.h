#pragma once

#include <string>

#include "core/DecodeHintType.h"
#include "core/ResultMetadataType.h"

namespace quillon {

// Guesses the character set of a byte segment that does not declare one.
class TStringUtils {
 public:
  static constexpr const char* SHIFT_JIS = "SJIS";
  static constexpr const char* GB2312 = "GB2312";
  static constexpr const char* ISO88591 = "ISO-8859-1";
  // The system's default encoding.
  static constexpr const char* PLATFORM_DEFAULT_ENCODING = ISO88591;
  // True only when the default encoding is Shift_JIS or EUC-JP; false with ISO-8859-1.
  static bool ASSUME_SHIFT_JIS();

  // The CHARACTER_SET hint when it is a non-empty text; otherwise "UTF-8", "SJIS" or
  // "ISO-8859-1" by what the bytes can be and how they look. hints may be null.
  static std::string guessEncoding(const TByteArray& bytes, const THintDictionary* hints);
};

}  // namespace quillon
