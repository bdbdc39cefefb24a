/*
 * Collects a symbol's bytes together with the offsets at which an ECI changes their character set,
 * and converts them stretch by stretch when utf8 is called.
 */
#include "common/EciText.h"

#include "common/CharacterSet.h"
#include "common/CharacterSetECI.h"

namespace quillon {

namespace {

constexpr const char* kDefaultCharset = "ISO-8859-1";
constexpr int kBinaryEci = 899;  // 8-bit data in no character set: shown as ISO-8859-1

}  // namespace

bool EciText::designate(int value) {
  const char* charset = kDefaultCharset;
  if (value != kBinaryEci) {
    const TCharacterSetECI* eci = characterSetForECI(value);
    // Returns before anything changes, so a refused value leaves the earlier character set in
    // force.
    if (eci == nullptr) return false;
    charset = eci->name;
  }
  hasEci_ = true;
  // With no byte since the last designator, the new one replaces it, so no empty run is stored.
  if (!runs_.empty() && runs_.back().start == bytes_.size())
    runs_.back().charset = charset;
  else
    runs_.push_back({bytes_.size(), charset});
  return true;
}

std::string EciText::utf8() const {
  std::string text;
  size_t start = 0;
  const char* charset = kDefaultCharset;
  auto convert = [&](size_t end) {
    if (end <= start) return;
    const TByteArray run(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(end));
    // A name the build cannot convert drops its run from the text; bytes() still holds it.
    text += ConvertToUtf8(run, charset).value_or(std::string());
  };
  for (const Run& run : runs_) {
    convert(run.start);
    start = run.start;
    charset = run.charset;
  }
  // The last run has no successor to end it.
  convert(bytes_.size());
  return text;
}

}  // namespace quillon
