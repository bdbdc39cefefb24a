#pragma once

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/Exceptions.h"
#include "core/ReadResult.h"

namespace quillon::fuzz {

// Calls run and lets through only the reports of malformed symbol data that may reach the
// caller of a scan ("Format exception" from the bit stream, "not supported" for pure
// barcodes); any other error is a fault and aborts, so that the fuzzer keeps the input.
template <typename Run>
void ExpectOnlyMalformedDataReports(Run run) {
  try {
    run();
  } catch (const TQuillonError& error) {
    const std::string_view message = error.what();
    if (message != "Format exception" && message != "not supported") std::abort();
  }
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values
// past U+10FFFF. Every decoded text must be.
inline bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead < 0xE0) length = 2;
    else if (lead >= 0xE0 && lead < 0xF0) length = 3;
    else if (lead >= 0xF0 && lead < 0xF5) length = 4;
    if (length == 0 || i + length > text.size()) return false;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = value << 6 | (next & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
      return false;
    i += length;
  }
  return true;
}

// A result of an image width x height: text or raw bytes, the text well-formed UTF-8, and
// every point finite and on the image (a pixel of slack for centres on its border).
inline void ExpectSoundResult(const TReadResult& result, int width, int height) {
  if (result.Text().empty() && result.RawBytes().empty()) std::abort();
  if (!IsValidUtf8(result.Text())) std::abort();
  for (const TResultPointPtr& point : result.ResultPoints()) {
    if (!point || !std::isfinite(point->x()) || !std::isfinite(point->y())) std::abort();
    if (point->x() < -1.0f || point->x() > width + 1.0f || point->y() < -1.0f ||
        point->y() > height + 1.0f)
      std::abort();
  }
}

}  // namespace quillon::fuzz
