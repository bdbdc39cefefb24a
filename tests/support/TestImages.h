#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/BitmapView.h"

namespace quillon::test {

// A greyscale or colour image held in memory for tests, 32-bit BGRA like a window bitmap.
struct TTestImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, BGRA

  TBitmapView view() const {
    return TBitmapView{pixels.data(), width, height, width * 4, TPixelLayout::BGRA};
  }
  static TTestImage Grey(int width, int height, uint8_t value);
  uint8_t grey(int x, int y) const { return pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  void setGrey(int x, int y, uint8_t value);
};

// Loads an image file through the command-line scanner's loader; fails the test on error.
TTestImage LoadImageFile(const std::filesystem::path& path);

// Writes image as PNG, JPEG (quality 90), BMP, GIF, TIFF, WebP, PGM or PPM, chosen by the
// extension of path (see ImageWriters.h for the last five).
void WriteImageFile(const TTestImage& image, const std::filesystem::path& path);

// A fresh directory for one test's files, removed when the object goes.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs a shell command; returns its exit status and, when output is given, its stdout.
int RunCommand(const std::string& command, std::string* output = nullptr);
// Quotes text for a POSIX shell.
std::string ShellQuote(const std::string& text);

}  // namespace quillon::test
