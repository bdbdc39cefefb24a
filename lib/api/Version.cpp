/*
 * Returns the library version text that QUILLON_VERSION_STRING holds.
 */
#include "quillon/Version.h"

namespace quillon {

const char* Version() { return QUILLON_VERSION_STRING; }

}  // namespace quillon
