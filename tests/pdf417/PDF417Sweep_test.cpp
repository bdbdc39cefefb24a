/*
 * Measures how well PDF417 symbols are read under simulated camera damage and prints tables
 * instead of asserting, so a misread shows as a number and not as a failed test. The sweep renders
 * each kind once with zint, turns that flat image into photos with PhotoOf and compares what
 * ScanFirst reads with the encoded data. The erasure test skips the photo model: it blanks rows in
 * a bit matrix and hands that straight to the detector and decoder. Both names carry gtest's
 * DISABLED_ prefix, so they need --gtest_also_run_disabled_tests to run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "pdf417/PDF417Detector.h"
#include "pdf417/PDF417Symbol.h"
#include "pdf417/PhotoLike.h"
#include "support/Zint.h"

namespace quillon::test {
namespace {

// name labels the table row, is what SWEEP_ONLY searches and goes into the dump file names. data
// is both what zint encodes and what the scan must return.
struct TKind {
  const char* name;
  std::string args;
  std::string data;
};

struct TDistortion {
  const char* name;
  // Takes angles and strengths from the generator passed in, which advances from case to case; the
  // caller sets the seed for glare and noise afterwards.
  std::function<TPhotoLike(std::mt19937&)> make;
};

// The full sweep: every kind under every distortion, a table of read / wrong per cell.
// SWEEP_N cases a cell (20), SWEEP_ONLY the kinds whose name holds it (all), SWEEP_HARDER set
// for tryHarder scans, SWEEP_DUMP a folder for the images not read; CTest runs small slices
// in the reader tests.
TEST(PDF417Sweep, DISABLED_ByKindAndDistortion) {
  const int perCell = std::getenv("SWEEP_N") ? std::atoi(std::getenv("SWEEP_N")) : 20;
  const std::vector<TKind> kinds = {
      {"3 columns", "-b PDF417 --cols=3", "Small symbol, 3 columns"},
      {"8 columns ec4", "-b PDF417 --cols=8 --secure=4", std::string(120, 'a') + "0123456789ABC"},
      {"20 columns", "-b PDF417 --cols=20", std::string(400, '5') + "xyz"},
      {"compact", "-b PDF417COMP --cols=4", "Compact symbol without its right side"},
      {"macro", "-b PDF417 --structapp=2,5,4711", "Second of five"},
      {"licence", "-b PDF417 --cols=13 --secure=5", LicenceText(1)},
      {"micro 1 column", "-b MICROPDF417 --cols=1", "MICRO 1"},
      {"micro 2 columns", "-b MICROPDF417 --cols=2", "Micro, two columns"},
      {"micro 4 columns", "-b MICROPDF417 --cols=4", "Micro with four columns: 0123456789"},
  };
  // TPhotoLike{2.5} fills the first member, module, and leaves the rest at their defaults. r() %
  // 360 gives whole degrees from 0 to 359, int(r() % 20) - 10.0 gives -10 to 9. The upright entry
  // draws nothing and has no blur, glare or noise, so its cases are identical images.
  const std::vector<TDistortion> distortions = {
      {"upright 3px", [](std::mt19937&) { return TPhotoLike{3.0}; }},
      {"turned", [](std::mt19937& r) { TPhotoLike p{2.5}; p.degrees = r() % 360; return p; }},
      {"mirrored", [](std::mt19937& r) { TPhotoLike p{2.5}; p.degrees = r() % 360; p.mirrored = true; return p; }},
      {"perspective", [](std::mt19937& r) { TPhotoLike p{2.5}; p.tilt = 0.3; p.degrees = int(r() % 40) - 20.0; return p; }},
      {"blur 1px", [](std::mt19937& r) { TPhotoLike p{3.0}; p.blur = 1.0; p.degrees = int(r() % 20) - 10.0; return p; }},
      {"noise 20", [](std::mt19937& r) { TPhotoLike p{2.5}; p.noise = 20; p.degrees = int(r() % 20) - 10.0; return p; }},
      {"curl", [](std::mt19937& r) { TPhotoLike p{2.5}; p.curl = 0.6; p.degrees = int(r() % 20) - 10.0; return p; }},
      {"glare", [](std::mt19937& r) { TPhotoLike p{2.5}; p.glareStripes = 2; p.degrees = int(r() % 20) - 10.0; return p; }},
      {"1.5 px modules", [](std::mt19937& r) { TPhotoLike p{1.5}; p.degrees = int(r() % 20) - 10.0; return p; }},
      {"licence photo", [](std::mt19937& r) {
         // Several mild distortions at once: modules of 1.5 to 2 pixels, a turn within 10 degrees,
         // one or two glare stripes. The draws share one generator, so reordering them changes
         // which photos the cell tests.
         std::uniform_real_distribution<double> u(0, 1);
         TPhotoLike p{1.5 + 0.5 * u(r)};
         p.degrees = 20 * u(r) - 10;
         p.tilt = 0.15 * u(r);
         p.curl = 0.4 * u(r);
         p.glareStripes = 1 + r() % 2;
         p.blur = 0.5;
         p.noise = 6;
         return p;
       }},
  };
  const TTempDir dir;
  std::printf("%-16s", "kind");
  for (const auto& d : distortions) std::printf(" | %-14s", d.name);
  std::printf("\n");
  int totalRead = 0, totalWrong = 0, total = 0;
  const char* only = std::getenv("SWEEP_ONLY");
  // Being set is enough: SWEEP_HARDER=0 turns tryHarder on as well.
  const bool harder = std::getenv("SWEEP_HARDER") != nullptr;
  const char* dump = std::getenv("SWEEP_DUMP");  // a folder for the images not read
  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER);
  for (const auto& kind : kinds) {
    // A case-sensitive substring match: "micro" selects the three MicroPDF417 kinds. A skipped
    // kind costs no zint run.
    if (only != nullptr && std::string(kind.name).find(only) == std::string::npos) continue;
    const TTestImage flat = RenderZint(dir, kind.args + " --scale=1", kind.data);
    std::printf("%-16s", kind.name);
    for (const auto& d : distortions) {
      // Reseeded for each cell, so case i of a distortion gets the same parameters for every kind,
      // whether or not SWEEP_ONLY leaves some out.
      std::mt19937 random(7);
      int read = 0, wrong = 0;
      for (int i = 0; i < perCell; ++i) {
        TPhotoLike p = d.make(random);
        p.seed = static_cast<unsigned>(i + 1);
        // 2.0 is the flat image's pixels per module at --scale=1, so a module of 3.0 enlarges it
        // 1.5 times.
        const TTestImage photo = PhotoOf(flat, 2.0, p);
        const auto result = ScanFirst(photo, harder ? &hints : nullptr);
        if (result && result->Text() == kind.data) ++read;
        else if (dump != nullptr)
          WriteImageFile(photo, std::string(dump) + "/" + kind.name + " - " + d.name + " - " + std::to_string(i + 1) + ".png");
        else if (result && ++wrong)
          std::fprintf(stderr, "wrong: %s, %s, case %d: format %x, %s\n", kind.name, d.name, i + 1,
                       static_cast<unsigned>(result->BarcodeFormat()), result->Text().c_str());
      }
      totalRead += read;
      totalWrong += wrong;
      total += perCell;
      std::printf(" | %3d%% %2d wrong", 100 * read / perCell, wrong);
      // The table line stays open until the kind is finished; flushing shows each cell as soon as
      // it is done.
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  std::printf("all: %d of %d read, %d wrong\n", totalRead, total, totalWrong);
}

// How many whole rows a symbol can lose (painted over in the middle) and still be read, by
// EC level, against what erasures allow: rows * columns <= 2^(level+1).
TEST(PDF417Sweep, DISABLED_ErasureLimits) {
  const TTempDir dir;
  std::printf("level | EC codewords | columns | rows lost at most | codewords erased | allowed\n");
  // Level 7 has 2 << 7 = 256 error correction codewords among the symbol's 40 * 10 = 400; level 8
  // would need 512 and could not fit.
  for (int level = 1; level <= 7; ++level) {
    const int columns = 10;
    const TTestImage image = RenderZint(dir, "-b PDF417 --cols=10 --rows=40 --secure=" + std::to_string(level) +
                                                 " --quietzones --scale=1", "Erasure limits " + std::to_string(level));
    const int rowHeight = 6;  // zint: 3 modules of 2 pixels
    const int top = 2 * 2;    // quiet zone
    int best = 0, erased = 0;
    for (int lost = 1; lost <= 40; ++lost) {
      TBitMatrix m(image.width, image.height);
      // Centres the band on the 40 rows: 1 lost row is row 20, 5 lost rows start at 20 - 2 = 18
      // and cover 18 to 22, 40 start at row 0. The band spans the full width, start and stop
      // patterns included.
      const int from = top + (20 - lost / 2) * rowHeight;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          if (image.grey(x, y) < 128 && !(y >= from && y < from + lost * rowHeight)) m.SetBit(x, y, true);
      bool read = false;
      for (const auto& r : pdf417::DetectPDF417(m, nullptr, 1, false)) {
        const auto symbol = pdf417::DecodePDF417(r.codewords, r.ecLevel, nullptr);
        if (symbol && symbol->message.text == "Erasure limits " + std::to_string(level)) {
          read = true;
          erased = symbol->erasures;
        }
      }
      // Ends at the first count that fails, so best means that each smaller count was read too,
      // and erased still belongs to the last success.
      if (!read) break;
      best = lost;
    }
    // By the limit above, level 4 allows 32 erased codewords, which is 3 whole rows of 10 columns;
    // level 5 allows 64, or 6 rows.
    std::printf("%5d | %12d | %7d | %17d | %16d | %7d\n", level, 2 << level, columns, best, erased, 2 << level);
  }
}

}  // namespace
}  // namespace quillon::test
