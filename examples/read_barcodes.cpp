// Prints the barcodes in an image file: read_barcodes FILE [FORMATS]
#include <quillon/ReadBarcodes.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " FILE [FORMATS]\n";
    return 2;
  }
  int width, height, channels;
  unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 1);
  if (pixels == nullptr) {
    std::cerr << argv[1] << ": " << stbi_failure_reason() << "\n";
    return 2;
  }
  int status = 0;
  try {
    quillon::ReaderOptions options;
    if (argc > 2) options.setFormats(quillon::BarcodeFormatsFromString(argv[2]));
    const quillon::ImageView image(pixels, width, height, quillon::ImageFormat::GREY);
    for (const quillon::Barcode& barcode : quillon::ReadBarcodes(image, options))
      std::cout << quillon::ToString(barcode.format) << ": " << barcode.text << "\n";
  } catch (const quillon::Error& e) {
    std::cerr << e.what() << "\n";
    status = 2;
  }
  stbi_image_free(pixels);
  return status;
}
