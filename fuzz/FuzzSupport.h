#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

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

// The image of a scan target's input: two bytes of options, then the pixels, either one grey
// byte each or eight black-and-white pixels a byte (most significant bit first, set black),
// the latter so that mutations move whole modules and bars. The width comes from the
// options, the height from the pixels there are; both stay at most 512.
struct ScanInput {
  uint8_t options = 0;  // bit 2: packed pixels; bit 7: the width's ninth bit; the rest free
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
};

inline std::optional<ScanInput> ReadScanInput(const uint8_t* data, size_t size) {
  constexpr int kMaxSide = 512;
  if (size < 3) return std::nullopt;
  ScanInput input;
  input.options = data[0];
  const bool bitPixels = input.options & 4;
  input.width = (data[1] | (input.options & 0x80) << 1) + 1;
  const uint8_t* pixels = data + 2;
  const size_t pixelCount = bitPixels ? (size - 2) * 8 : size - 2;
  input.height = static_cast<int>(std::min<size_t>(pixelCount / input.width, kMaxSide));
  if (input.height == 0) return std::nullopt;
  const size_t n = static_cast<size_t>(input.width) * input.height;
  input.bgra.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t grey = bitPixels ? ((pixels[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255) : pixels[i];
    input.bgra[i * 4] = input.bgra[i * 4 + 1] = input.bgra[i * 4 + 2] = grey;
    input.bgra[i * 4 + 3] = 255;
  }
  return input;
}

}  // namespace quillon::fuzz
