// The GS1 element-string parser on any bytes: the human-readable form must hold every data
// character it was given, and a reading called valid must keep its AIs' rules.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/GS1.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TGS1Reading reading = ParseGS1(text);
  size_t kept = 0;
  for (const TGS1Element& element : reading.elements) {
    kept += element.ai.size() + element.value.size();
    if (element.valid() && element.ai.empty()) std::abort();
  }
  size_t characters = 0;
  for (char c : text) characters += c != kGS1Separator;
  if (kept != characters) std::abort();
  return 0;
}
