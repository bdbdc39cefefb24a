#pragma once

#include <cstdint>
#include <vector>

#include "support/TestImages.h"

namespace quillon::test {

// What a camera does to a printed symbol, applied to greyscale test images (every channel
// set alike). Each returns a new image.

// image in the middle of a canvas `margin` pixels larger on every side.
TTestImage OnCanvas(const TTestImage& image, int margin, uint8_t background);
// image turned by degrees about its centre, bilinear, on a canvas that holds all of it.
TTestImage Turned(const TTestImage& image, double degrees, uint8_t background);
// Grey levels mapped linearly from 0..255 to black..white.
TTestImage WithLevels(const TTestImage& image, int black, int white);
// Gaussian noise of deviation sigma, reproducible from seed.
TTestImage WithGaussianNoise(const TTestImage& image, double sigma, unsigned seed);
// Gaussian blur of deviation sigma pixels.
TTestImage GaussianBlurred(const TTestImage& image, double sigma);
// Lit from the right: grey levels scaled from `darkest` at the left edge to 1 at the right.
TTestImage UnderGradient(const TTestImage& image, double darkest);

// Seen from below: the top edge shrunk by `shrink` of the width (centred), nearest pixel.
TTestImage InPerspective(const TTestImage& image, double shrink, uint8_t background);
// Left and right exchanged.
TTestImage Mirrored(const TTestImage& image);
// Every grey level g as 255 - g: light on dark.
TTestImage Negative(const TTestImage& image);

// Shown on a screen and photographed: each image pixel drawn as `cells` x `cells` screen
// pixels with a dark gap between them, the screen at half contrast, then averaged back onto
// a camera grid `pitch` screen pixels apart (not a multiple of the cells: the grids beat as
// moire), with a glare spot of `glare` grey levels at most about (glareX, glareY).
TTestImage OnScreen(const TTestImage& image, int cells, double pitch, double glare, double glareX, double glareY);
// Folded along the line through (x, y) at `degrees`: a shadow of `depth` of the grey level
// two pixels wide along it, and everything on its far side shifted by `shift` pixels across.
TTestImage Creased(const TTestImage& image, double x, double y, double degrees, double depth, double shift);

// The images side by side on one canvas, `gap` pixels around and between them, tops aligned.
TTestImage SideBySide(const std::vector<TTestImage>& images, int gap, uint8_t background);

}  // namespace quillon::test
