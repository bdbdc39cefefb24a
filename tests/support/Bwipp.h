#pragma once

#include <string>

#include "support/TestImages.h"

namespace quillon::test {

// Renders a symbol with the PostScript barcode writer (libpostscriptbarcode) through
// Ghostscript at one pixel a point, the writer's drawing scaled by `scale`, on a
// white page `size` pixels square, the symbol 10 scaled units in from the bottom left. encoder is
// the writer's name ("azteccode", "maxicode"); data its bytes as they are; options as the
// writer takes them ("format=compact eclevel=33"). Fails the test and returns an empty image
// when it refuses.
TTestImage RenderBwipp(const TTempDir& dir, const std::string& encoder, const std::string& data,
                       const std::string& options, int scale, int size);

}  // namespace quillon::test
