#include "quillon/ReadBarcodes.h"

#include <cstring>
#include <memory>

#include "api/BarcodeOf.h"
#include "api/ScanHints.h"
#include "core/Bands.h"
#include "core/Exceptions.h"
#include "core/RGBLuminanceSource.h"
#include "scan/ScanManager.h"
#include "scan/Symbologies.h"

namespace quillon {
namespace {

// R, G and B byte offsets of a colour pixel.
struct TChannels {
  int r, g, b;
};

TChannels ChannelsOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::RGB:
    case ImageFormat::RGBA: return {0, 1, 2};
    case ImageFormat::BGR:
    case ImageFormat::BGRA: return {2, 1, 0};
    case ImageFormat::ARGB: return {1, 2, 3};
    default: return {3, 2, 1};
  }
}

bool LayoutOf(ImageFormat format, TPixelLayout& layout) {
  switch (format) {
    case ImageFormat::RGBA: layout = TPixelLayout::RGBA; return true;
    case ImageFormat::BGRA: layout = TPixelLayout::BGRA; return true;
    case ImageFormat::ARGB: layout = TPixelLayout::ARGB; return true;
    case ImageFormat::ABGR: layout = TPixelLayout::ABGR; return true;
    default: return false;
  }
}

// Rows a band of the conversion holds at the least.
constexpr int kMinBandRows = 128;

// The greyscale the scan reads: grey rows copied as they are, packed 32-bit rows through the
// library's own conversion, anything else (24-bit, gaps between pixels) with the same weights.
// A large image is converted in bands of rows on up to `threads` threads.
std::shared_ptr<TLuminanceSource> GreyOf(const ImageView& image, int threads) {
  const int width = image.width();
  const int height = image.height();
  auto grey = std::make_shared<TLuminances>(static_cast<size_t>(width) * height);
  TPixelLayout layout;
  const bool packed32 = LayoutOf(image.format(), layout) && image.pixelStride() == 4;
  const TChannels c = ChannelsOf(image.format());
  const int bands = BandThreads(width, height, threads);
  ForEachBand(height, bands, kMinBandRows, [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      const uint8_t* row = image.data() + y * image.rowStride();
      uint8_t* out = grey->data() + static_cast<size_t>(y) * width;
      if (image.format() == ImageFormat::GREY && image.pixelStride() == 1) {
        std::memcpy(out, row, width);
      } else if (packed32) {
        ConvertToGrey(row, layout, width, out);
      } else if (image.format() == ImageFormat::GREY) {
        for (int x = 0; x < width; ++x) out[x] = row[x * image.pixelStride()];
      } else {
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = row + x * image.pixelStride();
          out[x] = static_cast<uint8_t>((p[c.r] * 77u + p[c.g] * 150u + p[c.b] * 29u) >> 8);
        }
      }
    }
  });
  return std::make_shared<TRGBLuminanceSource>(std::move(grey), width, height);
}

// True when some requested format has a reader; a symbology without one finds nothing.
bool Readable(const ReaderOptions& options) {
  for (const TSymbology& row : SymbologyTable())
    if (row.reader != nullptr &&
        (options.formats().empty() || options.formats().contains(row.format)))
      return true;
  return false;
}

std::vector<Barcode> Read(const ImageView& image, const ReaderOptions& options, bool all) {
  if (image.width() == 0 || image.height() == 0 || !Readable(options)) return {};
  const THintDictionary hints = ScanHints(options);
  const TScanBudget budget = ScanBudgetOf(options);
  TScanManager manager(TBarcodeFormat::AUTO, &hints, SkippedPasses(options), budget);
  std::vector<std::unique_ptr<TReadResult>> results;
  try {
    if (all) {
      results = manager.ScanAll(GreyOf(image, budget.threads));
    } else if (auto result = manager.Scan(GreyOf(image, budget.threads))) {
      results.push_back(std::move(result));
    }
  } catch (const TQuillonError&) {
    // Every error a reader lets out means a symbol it could not read: nothing found.
  }
  std::vector<Barcode> barcodes;
  for (const auto& result : results)
    if (Wanted(options, result->BarcodeFormat())) barcodes.push_back(BarcodeOf(*result));
  return barcodes;
}

}  // namespace

std::vector<Barcode> ReadBarcodes(const ImageView& image, const ReaderOptions& options) {
  return Read(image, options, options.allSymbols());
}

std::optional<Barcode> ReadBarcode(const ImageView& image, const ReaderOptions& options) {
  std::vector<Barcode> barcodes = Read(image, options, false);
  if (barcodes.empty()) return std::nullopt;
  return std::move(barcodes.front());
}

}  // namespace quillon
