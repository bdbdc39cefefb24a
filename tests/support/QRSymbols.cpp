/*
 * Obtains QR module grids from the external programs qrencode and zint, and alters grids for
 * decoder tests. A batch of jobs becomes one input file per job plus one shell script in a
 * temporary directory; after the script has run, the outputs are read back in job order, so entry
 * i of the result belongs to job i. qrencode's output is read as an image with one pixel per
 * module, zint's as a text dump. The remaining helpers make text of a fitting length, mirror a
 * grid, or flip chosen modules in place.
 */
#include "support/QRSymbols.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qrcode/decoder/Version.h"
#include "support/TestImages.h"

namespace quillon::test {

namespace {

// Writes each job's data to a file of its own and returns the file names.
std::vector<std::filesystem::path> WriteInputs(const TTempDir& dir,
                                               const std::vector<TSymbolJob>& jobs) {
  std::vector<std::filesystem::path> inputs;
  for (size_t i = 0; i < jobs.size(); ++i) {
    inputs.push_back(dir / ("in" + std::to_string(i)));
    // Data travels by file, so bytes of any value reach the encoder without shell quoting. The
    // temporary stream closes here, before the script runs.
    std::ofstream(inputs.back(), std::ios::binary) << jobs[i].data;
  }
  return inputs;
}

// Expects one pixel per module and no margin, which the -s 1 -m 0 options of qrencode provide.
TBitMatrix GridFromImage(const TTestImage& image) {
  TBitMatrix grid(image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) grid.SetBit(x, y, image.grey(x, y) < 128);
  return grid;
}

// Rows of "FE 0B F8" hexadecimal, most significant bit first, `width` modules used.
std::optional<TBitMatrix> GridFromDump(const std::string& dump) {
  std::vector<std::vector<bool>> rows;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream bytes(line);
    std::vector<bool> row;
    std::string hex;
    while (bytes >> hex) {
      const int value = std::stoi(hex, nullptr, 16);
      // The digit count sets how many bits a token yields, so leading zeros are kept: "0B" gives
      // 0, 0, 0, 0, 1, 0, 1, 1.
      for (int bit = static_cast<int>(hex.size()) * 4 - 1; bit >= 0; --bit)
        row.push_back((value >> bit) & 1);
    }
    if (!row.empty()) rows.push_back(row);
  }
  if (rows.empty()) return std::nullopt;
  // A symbol is square, so the number of non-blank rows is also its width. With 21 rows, a row of
  // three bytes has 24 bits and the last 3 are padding that the loop drops.
  const int dimension = static_cast<int>(rows.size());
  TBitMatrix grid(dimension);
  for (int y = 0; y < dimension; ++y)
    for (int x = 0; x < dimension && x < static_cast<int>(rows[y].size()); ++x)
      grid.SetBit(x, y, rows[y][x]);
  return grid;
}

}  // namespace

// The options go into the script unquoted so that the shell splits them into separate arguments;
// only file names are quoted.
std::vector<std::optional<TBitMatrix>> QrencodeSymbols(const std::vector<TSymbolJob>& jobs) {
  TTempDir dir;
  const std::vector<std::filesystem::path> inputs = WriteInputs(dir, jobs);
  std::ofstream script(dir / "make.sh");
  for (size_t i = 0; i < jobs.size(); ++i)
    script << "qrencode -s 1 -m 0 -t PNG " << jobs[i].options << " -r "
           << ShellQuote(inputs[i].string()) << " -o "
           << ShellQuote((dir / ("out" + std::to_string(i) + ".png")).string())
           << " 2>/dev/null\n";
  // Closing flushes the script to disk before the shell opens it.
  script.close();
  // The exit status is of no use here: it is that of the last job alone. A missing PNG marks a
  // refused job instead.
  RunCommand("sh " + ShellQuote((dir / "make.sh").string()));
  std::vector<std::optional<TBitMatrix>> grids;
  for (size_t i = 0; i < jobs.size(); ++i) {
    const auto png = dir / ("out" + std::to_string(i) + ".png");
    if (std::filesystem::exists(png))
      grids.emplace_back(GridFromImage(LoadImageFile(png)));
    else
      grids.emplace_back();
  }
  return grids;
}

std::vector<std::optional<TBitMatrix>> ZintSymbols(const std::vector<TSymbolJob>& jobs) {
  TTempDir dir;
  const std::vector<std::filesystem::path> inputs = WriteInputs(dir, jobs);
  std::ofstream script(dir / "make.sh");
  // Each dump goes to a file of its own so that a refused job leaves no trace in the others.
  for (size_t i = 0; i < jobs.size(); ++i)
    script << "zint -b 58 --dump " << jobs[i].options << " -i " << ShellQuote(inputs[i].string())
           << " > " << ShellQuote((dir / ("out" + std::to_string(i))).string())
           << " 2>/dev/null\n";
  script.close();
  RunCommand("sh " + ShellQuote((dir / "make.sh").string()));
  std::vector<std::optional<TBitMatrix>> grids;
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::ifstream in(dir / ("out" + std::to_string(i)));
    std::stringstream dump;
    dump << in.rdbuf();
    // The shell's redirection creates the output file even when zint refuses, so emptiness rather
    // than absence marks a refusal; GridFromDump turns an empty dump into nullopt.
    grids.push_back(GridFromDump(dump.str()));
  }
  return grids;
}

// Level H has the fewest data codewords, so their sum bounds the text. Three are set aside for the
// byte-mode header, which takes 12 or 20 bits depending on the version. Version 1 has 9, leaving 6
// characters: "he qui", as the version also shifts the starting letter.
std::string FillingText(int version) {
  static const std::string kWords = "the quick brown fox jumps over the lazy dog ";
  const TVersion& v = *TVersion::getVersionForNumber(version);
  int data = 0;
  for (const auto& group : v.getECBlocksForLevel(TErrorCorrectionLevel::H()).getECBlocks())
    data += group.count() * group.dataCodewords();
  std::string text;
  for (int k = 0; static_cast<int>(text.size()) < std::max(1, data - 3); ++k)
    text += kWords[(k + version) % kWords.size()];
  return text;
}

TBitMatrix Transposed(const TBitMatrix& grid) {
  TBitMatrix transposed(grid.height(), grid.width());
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x) transposed.SetBit(y, x, grid.GetBit(x, y));
  return transposed;
}

// Each bit must lie in 0 to 14, as it indexes the 15-entry lists unchecked. A bit given twice
// flips back. The grid must be square.
void DamageFormatInformation(TBitMatrix& grid, std::initializer_list<int> bits) {
  const int d = grid.height();
  // Reading order of the copy around the top-left pattern, then of the split copy.
  std::vector<std::pair<int, int>> first, second;
  // Entries are (x, y). Index 6 is skipped in both directions because the timing patterns run
  // there.
  for (int i = 0; i < 6; ++i) first.emplace_back(i, 8);
  first.insert(first.end(), {{7, 8}, {8, 8}, {8, 7}});
  for (int j = 5; j >= 0; --j) first.emplace_back(8, j);
  // For d = 21 this runs from (8, 20) up to (8, 14), then from (13, 8) to (20, 8). The module at
  // (8, d - 8) is left out: it is dark in every symbol and carries no format bit.
  for (int j = d - 1; j >= d - 7; --j) second.emplace_back(8, j);
  for (int i = d - 8; i < d; ++i) second.emplace_back(i, 8);
  for (int bit : bits) {
    grid.flip(first[bit].first, first[bit].second);
    // The shift makes the two copies wrong at different positions: bit 0 hits entry 5 here, bit 12
    // wraps round to entry 2.
    grid.flip(second[(bit + 5) % 15].first, second[(bit + 5) % 15].second);
  }
}

// Meant for version 7 and up, where these 3 by 6 blocks exist; in a smaller symbol the flips land
// on other modules. For d = 45 the first block is hit at x = 34, 35, 36, 34, 35 and the second at
// y = 35, 36, 34, 35, 36, so the blocks differ in which bits are wrong.
void DamageVersionInformation(TBitMatrix& grid) {
  const int d = grid.height();
  for (int k = 0; k < 5; ++k) {
    grid.flip(d - 11 + k % 3, k);
    grid.flip(k, d - 11 + (k + 1) % 3);
  }
}

}  // namespace quillon::test
