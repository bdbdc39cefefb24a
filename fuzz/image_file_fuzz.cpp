// An image file as the command-line scanner reads it: the input is the whole file (any format
// the loader knows), decoded within a pixel limit that keeps each run short, then scanned.
// Files the loader refuses end the run; a fault in a decoder or the scan aborts it.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

#include "FuzzSupport.h"
#include "quillon/ImageFile.h"
#include "scan/ScanManager.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t kMaxPixels = 512 * 512;
  std::optional<ImageFile> image;
  try {
    image.emplace(ImageFile::Decode(data, size, kMaxPixels));
  } catch (const std::runtime_error&) {
    return 0;
  }
  const TBitmapView view{image->pixels(), image->width(), image->height(), image->width() * 4,
                         TPixelLayout::RGBA};
  if (view.width < 1 || view.height < 1 || int64_t{view.width} * view.height > kMaxPixels)
    std::abort();
  TScanManager manager;
  fuzz::ExpectOnlyMalformedDataReports([&] {
    if (const auto result = manager.Scan(view))
      fuzz::ExpectSoundResult(*result, view.width, view.height);
  });
  return 0;
}
