#include "common/CharacterSet.h"

#include "common/BuiltinCharacterSets.h"

#include <algorithm>

#ifndef QUILLON_NO_ICONV
#include <errno.h>
#include <iconv.h>

#include <cctype>
#endif

namespace quillon {

namespace {

#ifndef QUILLON_NO_ICONV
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

std::optional<std::string> ConvertOther(const TByteArray& bytes, const std::string& charsetName) {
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
  return WellFormedUtf8(std::move(text));
}

#elif defined(__wasm__)
// The host converts: a web page's, a worker's or Node's TextDecoder. It writes at most capacity
// bytes of UTF-8 to out and returns their count, or -1 for a label it does not know.
extern "C" __attribute__((import_module("quillon"), import_name("decode_text"))) int
QuillonHostDecode(const char* label, size_t labelSize, const uint8_t* bytes, size_t size,
                  char* out, size_t capacity);

std::optional<std::string> ConvertOther(const TByteArray& bytes, const std::string& charsetName) {
  // Three bytes of UTF-8 at most for each byte in: supplementary characters take two or more.
  std::string text(3 * bytes.size() + 3, '\0');
  const int length = QuillonHostDecode(charsetName.data(), charsetName.size(), bytes.data(),
                                       bytes.size(), text.data(), text.size());
  if (length < 0) return std::nullopt;
  text.resize(std::min(static_cast<size_t>(length), text.size()));
  return WellFormedUtf8(std::move(text));
}

#else
std::optional<std::string> ConvertOther(const TByteArray&, const std::string&) {
  return std::nullopt;
}
#endif

}  // namespace

std::optional<std::string> ConvertToUtf8(const TByteArray& bytes, const std::string& charsetName) {
  // A name that carries iconv's own options ("//IGNORE") is not a character set name.
  if (charsetName.empty() || charsetName.find('/') != std::string::npos) return std::nullopt;
  if (std::optional<std::string> text = ConvertBuiltIn(bytes, charsetName)) return text;
  return ConvertOther(bytes, charsetName);
}

bool IsKnownCharacterSet(const std::string& charsetName) {
  return ConvertToUtf8({}, charsetName).has_value();
}

}  // namespace quillon
