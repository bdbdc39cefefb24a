#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "quillon/Export.h"
#include "quillon/ImageView.h"

namespace quillon {

// An image file decoded into memory: RGBA, 8 bits a channel, rows packed, opaque (transparent
// pixels laid over white). Reads PNG, JPEG (turned upright as its EXIF orientation says, so
// that points match the picture a viewer shows), GIF (the first frame), TIFF (the first page),
// WebP (the first frame), BMP and PBM/PGM/PPM, told by the file's first bytes, never by its
// name. A value: copies share the pixels. Library Quillon::quillon_image (quillon-image.pc).
class QUILLON_EXPORT ImageFile {
 public:
  static constexpr int64_t kDefaultMaxPixels = 100'000'000;

  // Loads the file at path. Raises std::runtime_error with a reason fit for the user:
  // unreadable, not an image, corrupt, truncated, or of more than maxPixels pixels (checked on
  // the size the header claims, before any pixel memory is taken).
  static ImageFile Load(const std::string& path, int64_t maxPixels = kDefaultMaxPixels);
  // The same for a file already in memory.
  static ImageFile Decode(const uint8_t* data, size_t size,
                          int64_t maxPixels = kDefaultMaxPixels);
  // Whether a file starting with head is in a format Load reads, told as Load tells it; head
  // holds the file's first kSignatureBytes bytes (all of a shorter file).
  static constexpr size_t kSignatureBytes = 12;
  static bool HasImageSignature(const uint8_t* head, size_t size);

  int width() const { return width_; }
  int height() const { return height_; }
  // width() * height() RGBA pixels, row after row.
  const uint8_t* pixels() const { return pixels_.get(); }
  // The pixels as ReadBarcodes takes them; valid while this image (or a copy) lives.
  ImageView view() const;

 private:
  ImageFile(std::shared_ptr<uint8_t[]> pixels, int width, int height)
      : pixels_(std::move(pixels)), width_(width), height_(height) {}

  std::shared_ptr<uint8_t[]> pixels_;
  int width_;
  int height_;
};

}  // namespace quillon
