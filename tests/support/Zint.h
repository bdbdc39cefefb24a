#pragma once

#include <cstdint>
#include <string>

#include "support/TestImages.h"

namespace quillon::test {

// Renders a symbol with the zint command-line encoder into dir and loads it; args are zint's
// own options, e.g. "-b 20 --scale=1 -w 10" (the data is quoted here). Fails the test and
// returns an empty image when zint refuses.
TTestImage RenderZint(const TTempDir& dir, const std::string& args, const std::string& data);

// In-process changes to a test image (greyscale images; every channel is set alike).
TTestImage Rotated180(const TTestImage& image);
// Each pixel averaged with its horizontal neighbours over radius pixels.
TTestImage BoxBlurred(const TTestImage& image, int radius);
// Uniform noise of at most amplitude grey levels, reproducible from seed.
TTestImage WithNoise(const TTestImage& image, int amplitude, unsigned seed);

}  // namespace quillon::test
