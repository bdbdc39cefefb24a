#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillon {

// One identifier per symbology. Values are compared for equality only (list membership);
// ALL_1D is a list member of its own and is never expanded into bits.
enum class TBarcodeFormat : int32_t {
  AUTO = 0,
  OTHER_2D_1 = 1,
  CODABAR = 2,
  OTHER_1D_2 = CODABAR,  // the value's name before it had a reader
  CODE_39 = 4,
  CODE_93 = 8,
  CODE_128 = 16,
  OTHER_2D_32 = 32,
  EAN_8 = 64,
  EAN_13 = 128,
  ITF = 256,
  OTHER_2D_512 = 512,
  OTHER_2D_1024 = 1024,
  QR_CODE = 2048,
  OTHER_1D_4096 = 4096,
  OTHER_1D_8192 = 8192,
  UPC_A = 0x4000,
  UPC_E = 0x8000,
  UPC_EAN_EXTENSION = 0x10000,
  MSI = 0x20000,
  ALL_1D = -3618,
};

using TBarcodeFormatList = std::vector<TBarcodeFormat>;

// The member name ("QR_CODE"), or "UNKNOWN" for a value that is not a member.
std::string_view BarcodeFormatName(TBarcodeFormat format);
// The format with that member name; false when there is none (case-insensitive).
bool ParseBarcodeFormat(std::string_view name, TBarcodeFormat& format);

bool Contains(const TBarcodeFormatList& list, TBarcodeFormat format);

}  // namespace quillon
