#include "ScanCommand.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <ostream>

#include "ImageFile.h"
#include "ResultJson.h"
#include "scan/ScanManager.h"

namespace quillon::cli {
namespace {

constexpr const char* kProgram = "quillon-scan";
constexpr int64_t kDefaultMaxPixels = 100'000'000;

constexpr const char* kUsage =
    "Usage: quillon-scan [OPTION]... FILE...\n"
    "Decode the barcode in each image FILE (PNG, JPEG, BMP, GIF, PGM/PPM, TGA) and print\n"
    "its text; with several files each line starts with the file name.\n"
    "\n"
    "  --format NAME      look only for this symbology: QR_CODE, CODE_128, CODE_93, ITF,\n"
    "                     EAN_13, EAN_8, UPC_A\n"
    "  --try-harder       spend more time: more rows, rotated linear symbols\n"
    "  --all              every symbol in the image, one line each\n"
    "  --skip-passes LIST leave out these further scan passes (names or groups: qr, linear)\n"
    "  --json             print one JSON object per line and file (file, found, text,\n"
    "                     format, points, metadata, raw_bytes, decode_ms)\n"
    "  --max-pixels N     refuse images of more than N pixels (default 100000000)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 every file held a symbol, 1 some file held none, 2 an error.\n";

struct TOptions {
  TBarcodeFormat format = TBarcodeFormat::AUTO;
  bool tryHarder = false;
  bool json = false;
  bool all = false;
  std::string skipPasses;
  int64_t maxPixels = kDefaultMaxPixels;
  std::vector<std::string> files;
};

struct TUsageError {
  std::string message;
};

bool ParsePositive(const std::string& text, int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || parsed <= 0) return false;
  value = parsed;
  return true;
}

TOptions ParseOptions(const std::vector<std::string>& args, bool& done, std::ostream& out) {
  TOptions options;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw TUsageError{"option " + arg + " needs a value"};
      return args[++i];
    };
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kUsage;
      done = true;
      return options;
    } else if (arg == "--version") {
      out << kProgram << " " << QUILLON_VERSION << "\n";
      done = true;
      return options;
    } else if (arg == "--format") {
      const std::string& name = value();
      if (!ParseBarcodeFormat(name, options.format) || options.format == TBarcodeFormat::AUTO)
        throw TUsageError{"unknown format '" + name + "'"};
    } else if (arg == "--try-harder") {
      options.tryHarder = true;
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--skip-passes") {
      options.skipPasses = value();
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--max-pixels") {
      const std::string& text = value();
      if (!ParsePositive(text, options.maxPixels))
        throw TUsageError{"--max-pixels needs a positive number, not '" + text + "'"};
    } else {
      throw TUsageError{"unknown option '" + arg + "'"};
    }
  }
  if (options.files.empty()) throw TUsageError{"no image file given"};
  return options;
}

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TOptions options;
  try {
    bool done = false;
    options = ParseOptions(args, done, out);
    if (done) return kFound;
  } catch (const TUsageError& e) {
    err << kProgram << ": " << e.message << "\nTry '" << kProgram << " --help'.\n";
    return kError;
  }

  THintDictionary hints;
  if (options.tryHarder) hints.Add(TDecodeHintType::TRY_HARDER);
  if (!options.skipPasses.empty())
    hints.Add(TDecodeHintType::SKIP_SCAN_PASSES, options.skipPasses);
  TScanManager manager(options.format, &hints);

  bool anyError = false;
  bool anyMissing = false;
  const bool prefix = options.files.size() > 1;
  for (const std::string& file : options.files) {
    try {
      const TImageFile image = TImageFile::Load(file, options.maxPixels);
      const auto start = std::chrono::steady_clock::now();
      std::vector<std::unique_ptr<TReadResult>> results;
      if (options.all) {
        results = manager.ScanAll(image.view());
      } else if (auto result = manager.Scan(image.view())) {
        results.push_back(std::move(result));
      }
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (results.empty()) anyMissing = true;
      std::vector<const TReadResult*> view;
      for (const auto& result : results) view.push_back(result.get());
      if (options.json) {
        out << ResultJson(file, view, ms) << "\n";
      } else {
        for (const TReadResult* result : view)
          out << (prefix ? file + ": " : "") << result->Text() << "\n";
      }
    } catch (const std::exception& e) {
      anyError = true;
      err << kProgram << ": " << file << ": " << e.what() << "\n";
    }
    out.flush();
  }
  return anyError ? kError : anyMissing ? kNothingFound : kFound;
}

}  // namespace quillon::cli
