// Prints the barcodes in an image file: read_barcodes FILE [FORMATS]
#include <quillon/ImageFile.h>
#include <quillon/ReadBarcodes.h>

#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " FILE [FORMATS]\n";
    return 2;
  }
  try {
    const quillon::ImageFile image = quillon::ImageFile::Load(argv[1]);
    quillon::ReaderOptions options;
    if (argc > 2) options.setFormats(quillon::BarcodeFormatsFromString(argv[2]));
    for (const quillon::Barcode& barcode : quillon::ReadBarcodes(image.view(), options))
      std::cout << quillon::ToString(barcode.format) << ": " << barcode.text << "\n";
  } catch (const std::exception& e) {  // quillon::Error, or the file's reason
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}
