#pragma once

#include <cstdint>

namespace quillon {

// How much of its work a scan does on a frame.
enum class TScanSpeed : uint8_t {
  // The readers' own path and the passes marked fast: a live preview's frames. Large images
  // with separate groups of structure are scanned group by group (a group's symbols may read
  // differently from the whole image's).
  Fast,
  // Every pass on the whole image, except where the frame's tiles show no structure a symbol
  // could be made of.
  Balanced,
  // Every reader and every pass on the whole image, whatever the frame looks like.
  Everything,
};

// What a scan may spend on one image: its speed, and the threads that scan the separate
// regions of a large image at once (results do not depend on them; 1 is the caller's alone).
struct TScanBudget {
  TScanSpeed speed = TScanSpeed::Balanced;
  int threads = 1;
};

}  // namespace quillon
