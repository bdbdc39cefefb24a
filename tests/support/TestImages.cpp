/*
 * Supplies the common ground for image tests: BGRA images in memory, loading and saving them,
 * temporary directories and shell commands. Loading and saving convert between BGRA and the RGBA
 * order of the libraries, and report trouble as a non-fatal test failure rather than an exception.
 * WriteImageFile handles PNG, JPEG and BMP itself and passes other extensions to
 * WriteWithCodecLibrary.
 */
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "quillon/ImageFile.h"
#include "support/ImageWriters.h"

namespace quillon::test {

TTestImage TTestImage::Grey(int width, int height, uint8_t value) {
  TTestImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height * 4, value);
  // Every fourth byte is alpha and is made opaque whatever the grey value.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

// Leaves alpha as it is. The coordinates are not checked and must lie inside the image.
void TTestImage::setGrey(int x, int y, uint8_t value) {
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = p[1] = p[2] = value;
}

// When Load throws, the test is marked failed but continues, and the caller gets an empty 0 by 0
// image.
TTestImage LoadImageFile(const std::filesystem::path& path) {
  TTestImage image;
  try {
    const ImageFile file = ImageFile::Load(path.string());
    const uint8_t* rgba = file.pixels();
    image.width = file.width();
    image.height = file.height();
    image.pixels.resize(static_cast<size_t>(file.width()) * file.height() * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
      image.pixels[i] = rgba[i + 2];
      image.pixels[i + 1] = rgba[i + 1];
      image.pixels[i + 2] = rgba[i];
      image.pixels[i + 3] = rgba[i + 3];
    }
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot load " << path << ": " << e.what();
  }
  return image;
}

void WriteImageFile(const TTestImage& image, const std::filesystem::path& path) {
  std::vector<uint8_t> rgba(image.pixels.size());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = image.pixels[i + 2];
    rgba[i + 1] = image.pixels[i + 1];
    rgba[i + 2] = image.pixels[i];
    rgba[i + 3] = image.pixels[i + 3];
  }
  const std::string name = path.string();
  const std::string extension = path.extension().string();
  int ok = 0;
  // The stb writers return 0 on failure. The last branch passes the untouched BGRA image, because
  // the codec writers reorder the bytes themselves.
  if (extension == ".png")
    ok = stbi_write_png(name.c_str(), image.width, image.height, 4, rgba.data(), image.width * 4);
  else if (extension == ".jpg" || extension == ".jpeg")
    ok = stbi_write_jpg(name.c_str(), image.width, image.height, 4, rgba.data(), 90);
  else if (extension == ".bmp")
    ok = stbi_write_bmp(name.c_str(), image.width, image.height, 4, rgba.data());
  else
    ok = WriteWithCodecLibrary(image, path);
  if (!ok) ADD_FAILURE() << "cannot write " << path;
}

TTempDir::TTempDir() {
  // Two random numbers in the name keep tests running at the same time out of each other's
  // directories.
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("quillon-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ec);
}

// Appends to output without clearing it. Returns -1 when the shell cannot be started or is ended
// by a signal, a value no exit status can have.
int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer;
  size_t n;
  // Reads to the end even when output is null, so that the command never blocks on a full pipe.
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    if (output != nullptr) output->append(buffer.data(), n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Nothing is special between single quotes except the quote itself, so each one closes the
  // string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace quillon::test
