/*
 * Writes a small PostScript program that draws one symbol, has Ghostscript run it after the
 * barcode library, and loads the resulting PNG.
 */
#include "support/Bwipp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>

namespace quillon::test {

TTestImage RenderBwipp(const TTempDir& dir, const std::string& encoder, const std::string& data,
                       const std::string& options, int scale, int size) {
  // Numbers the files so that calls sharing one dir do not overwrite each other.
  static std::atomic<int> counter{0};
  const std::string name = "bwipp" + std::to_string(counter++);
  const std::filesystem::path program = dir / (name + ".ps"), file = dir / (name + ".png");
  // Data as a hexadecimal string: any byte, nothing to escape.
  std::string hex;
  // Unsigned, because a negative char would print as FFFFFF80 and lose its own digits.
  for (unsigned char c : data) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", c);
    hex += digits;
  }
  // The temporary stream closes at the end of this statement, so the program is complete on disk
  // before Ghostscript reads it.
  std::ofstream(program) << 10 * scale << " " << 10 * scale << " moveto " << scale << " " << scale
                         << " scale <" << hex << "> (" << options << ") /" << encoder
                         << " /uk.co.terryburton.bwipp findresource exec showpage\n";
  std::string output;
  const std::string command =
      "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pnggray -r72 -g" + std::to_string(size) + "x" +
      std::to_string(size) + " -sOutputFile=" + ShellQuote(file.string()) +
      " /usr/share/libpostscriptbarcode/barcode.ps " + ShellQuote(program.string()) + " 2>&1";
  if (RunCommand(command, &output) != 0 || !std::filesystem::exists(file)) {
    ADD_FAILURE() << command << ": " << output;
    return {};
  }
  return LoadImageFile(file);
}

}  // namespace quillon::test
