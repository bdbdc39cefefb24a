#include "common/CharacterSet.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>

namespace quillon {

namespace {

constexpr char Replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// iconv_t that closes itself.
class TConverter {
 public:
  explicit TConverter(iconv_t cd) : cd_(cd) {}
  ~TConverter() {
    if (ok()) iconv_close(cd_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// iconv's name for a character set name as callers write it; Java's underscores become
// hyphens where iconv knows only those ("EUC_JP", "ISO8859_1" works either way).
iconv_t OpenFrom(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name == "SJIS" || name == "SHIFT-JIS") name = "SHIFT_JIS";
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  std::replace(name.begin(), name.end(), '_', '-');
  return iconv_open("UTF-8", name.c_str());
}

// The length of the well-formed UTF-8 sequence at text[i], 0 when none starts there.
size_t WellFormedLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;       // overlong
    else if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;       // overlong
    else if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

// glibc's converter from UTF-8 passes the old forms beyond U+10FFFF (lead bytes F4 to FD)
// through, which are no UTF-8: each byte that starts no well-formed sequence becomes U+FFFD,
// as the converter's own rejections do.
std::string WellFormed(std::string text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = WellFormedLength(text, i);
    if (length == 0) break;
    i += length;
  }
  if (i == text.size()) return text;
  std::string repaired(text, 0, i);
  while (i < text.size()) {
    const size_t length = WellFormedLength(text, i);
    if (length == 0) {
      repaired += Replacement;
      ++i;
    } else {
      repaired.append(text, i, length);
      i += length;
    }
  }
  return repaired;
}

}  // namespace

std::optional<std::string> ConvertToUtf8(const TByteArray& bytes, const std::string& charsetName) {
  // A name that carries iconv's own options ("//IGNORE") is not a character set name.
  if (charsetName.empty() || charsetName.find('/') != std::string::npos) return std::nullopt;
  const TConverter converter(OpenFrom(charsetName));
  if (!converter.ok()) return std::nullopt;
  std::string text;
  char buffer[1024];
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
    const int error = errno;
    text.append(buffer, out);
    if (rc != static_cast<size_t>(-1) || error == E2BIG) continue;
    text += Replacement;
    if (error != EILSEQ) break;  // EINVAL: an incomplete sequence at the end
    ++in;
    --inLeft;
  }
  // Flush any shift state.
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
  text.append(buffer, out);
  return WellFormed(std::move(text));
}

}  // namespace quillon
