/*
 * Tests list membership with a linear search by equality.
 */
#include "core/BarcodeFormat.h"

#include <algorithm>

namespace quillon {

bool Contains(const TBarcodeFormatList& list, TBarcodeFormat format) {
  return std::find(list.begin(), list.end(), format) != list.end();
}

}  // namespace quillon
