#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "support/TestImages.h"

namespace quillon::test {

// Encodes text with qrencode at the given version (at least) and level ('L', 'M', 'Q', 'H');
// extraArgs go to qrencode as they stand (e.g. "-8"). The module grid without quiet zone;
// fails the test when qrencode refuses.
TBitMatrix EncodeQr(const std::string& text, int version, char level,
                    const std::string& extraArgs = "");
// The symbols of a structured-append sequence (qrencode -S) in order.
std::vector<TBitMatrix> EncodeStructuredQr(const std::string& text, int version, char level);

// A point in image pixels.
struct TPointF {
  double x = 0;
  double y = 0;
};

// Where a symbol lies in an image: the image positions of its module-space corners (0, 0),
// (size, 0), (size, size) and (0, size). The quiet zone is drawn around it in proportion.
struct TPlacement {
  std::array<TPointF, 4> corners;

  // The image position of module-space point (u, v) of a symbol of `size` modules.
  TPointF ToImage(int size, double u, double v) const;
  // Centres of the finder patterns, bottom-left, top-left, top-right, and of the bottom-right
  // alignment pattern (meaningful from version 2 on).
  std::array<TPointF, 4> Landmarks(int size) const;
};

// An upright symbol with moduleSize pixels per module and a quiet zone of `quiet` modules;
// canvasSize gives the image size needed.
TPlacement UprightPlacement(int size, double moduleSize, int quiet, int* canvasSize);
// A symbol of moduleSize pixels per module turned by degrees (clockwise on screen) about
// the centre of a square canvas just large enough to hold it with its quiet zone.
TPlacement RotatedPlacement(int size, double moduleSize, double degrees, int* canvasSize);

// Draws the symbol with a white quiet zone of 4 modules over background (white when null),
// antialiased with 3 x 3 samples per pixel.
TTestImage RenderSymbol(const TBitMatrix& grid, const TPlacement& placement, int width,
                        int height, const TTestImage* background = nullptr);

// The symbol upright at a whole number of pixels per module on white, with a quiet zone of
// `quiet` modules; the placement it was drawn at goes to placement when given.
TTestImage RenderUpright(const TBitMatrix& grid, int moduleSize, int quiet = 4,
                         TPlacement* placement = nullptr);

// A busy grey scene: rectangles, bars and specks of many sizes and shades.
TTestImage ClutterBackground(int width, int height, unsigned seed);
// Box blur of the given radius, twice (close to a Gaussian).
void Blur(TTestImage& image, int radius);
// Adds uniform noise of +-amplitude grey levels.
void AddNoise(TTestImage& image, int amplitude, unsigned seed);
// Black where the grey level is below 128: a binarization independent of the library's.
TBitMatrix Threshold(const TTestImage& image);
// The image after a round trip through a JPEG file of the given quality.
TTestImage JpegRoundTrip(const TTestImage& image, int quality);

}  // namespace quillon::test
