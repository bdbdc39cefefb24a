#include "ScanCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "ImageFile.h"
#include "ResultJson.h"
#include "api/ScanHints.h"
#include "quillon/Version.h"
#include "scan/ScanManager.h"

namespace quillon::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "quillon-scan";
constexpr int64_t kDefaultMaxPixels = 100'000'000;
// More files than this show a progress line on a terminal.
constexpr size_t kProgressFiles = 20;

struct TOptions {
  ReaderOptions reader;
  bool json = false;
  bool quiet = false;
  bool raw = false;
  bool recursive = false;
  int jobs = 1;
  int64_t maxPixels = kDefaultMaxPixels;
  std::vector<std::string> inputs;
};

struct TUsageError {
  std::string message;
};

// One file to scan: the name printed, the path read, and the reason it cannot be read when
// that is known before loading (a folder that cannot be listed).
struct TInput {
  std::string name;
  std::string path;
  std::string error;
};

// What scanning one file prints, kept until the files before it are printed.
struct TFileOutput {
  std::string out;
  std::string err;
  bool error = false;
  bool found = false;
};

bool IsImageName(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".pgm", ".ppm", ".pnm",
                            ".pbm", ".tga", ".tif", ".tiff", ".webp"})
    if (ext == known) return true;
  return false;
}

// The image files of a folder (of its subfolders too with recursive) in name order.
void AddFolder(const std::string& folder, bool recursive, std::vector<TInput>& inputs) {
  std::vector<std::string> files;
  std::error_code ec;
  auto add = [&](const fs::directory_entry& entry) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError) && IsImageName(entry.path()))
      files.push_back(entry.path().string());
  };
  const auto options = fs::directory_options::skip_permission_denied;
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end;
         it.increment(ec))
      add(*it);
  } else {
    for (fs::directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec))
      add(*it);
  }
  if (ec) {
    inputs.push_back({folder, folder, ec.message()});
    return;
  }
  std::sort(files.begin(), files.end());
  for (std::string& file : files) inputs.push_back({file, file, ""});
}

std::vector<TInput> ExpandInputs(const TOptions& options) {
  std::vector<TInput> inputs;
  for (const std::string& arg : options.inputs) {
    std::error_code ec;
    if (arg == "-")
      inputs.push_back({"-", "/dev/stdin", ""});
    else if (fs::is_directory(arg, ec))
      AddFolder(arg, options.recursive, inputs);
    else
      inputs.push_back({arg, arg, ""});
  }
  return inputs;
}

// A text on one line: its line breaks shown as "\n".
std::string OneLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      line += "\\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  return line;
}

TFileOutput ScanFile(const TInput& input, const TOptions& options, TScanManager& manager,
                     bool prefix) {
  TFileOutput output;
  try {
    if (!input.error.empty()) throw std::runtime_error(input.error);
    const TImageFile image = TImageFile::Load(input.path, options.maxPixels);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<TReadResult>> results;
    if (options.reader.allSymbols()) {
      results = manager.ScanAll(image.view());
    } else if (auto result = manager.Scan(image.view())) {
      results.push_back(std::move(result));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    std::vector<const TReadResult*> wanted;
    for (const auto& result : results)
      if (Wanted(options.reader, result->BarcodeFormat())) wanted.push_back(result.get());
    output.found = !wanted.empty();
    if (options.json) {
      output.out = ResultJson(input.name, wanted, ms, options.reader) + "\n";
    } else {
      for (const TReadResult* result : wanted) {
        if (options.raw) {
          output.out += result->Text();
          continue;
        }
        if (prefix && !options.quiet) output.out += input.name + ": ";
        output.out += OneLine(result->Text()) + "\n";
      }
    }
  } catch (const std::exception& e) {
    output.error = true;
    output.err = std::string(kProgram) + ": " + input.name + ": " + e.what() + "\n";
    if (options.json) output.out = ErrorJson(input.name, e.what()) + "\n";
  }
  return output;
}

constexpr const char* kDescription =
    "Decode the barcodes in image files (PNG, JPEG, GIF, TIFF, WebP, BMP, PBM/PGM/PPM) and "
    "print their text; with several files each line starts with the file name. A folder "
    "stands for the image files in it, in name order; - reads an image from standard input.";

constexpr const char* kFooter =
    "Formats: QR_CODE, CODE_128, CODE_93, CODE_39, CODABAR, ITF, EAN_13, EAN_8, UPC_A, UPC_E, "
    "in any case and with aliases such as qr, ean13, code128, upca; linear names them all.\n"
    "Exit status: 0 every file held a symbol, 1 some file held none, 2 an error.";

// A whole number of at least min, said in the words of the rest of the messages.
CLI::Validator AtLeast(long long min) {
  return CLI::Validator(
      [min](std::string& text) -> std::string {
        long long value = 0;
        size_t end = 0;
        try {
          value = std::stoll(text, &end);
        } catch (const std::exception&) {
          end = 0;
        }
        if (end == 0 || end != text.size() || value < min)
          return (min > 0 ? "needs a positive number, not '" : "needs a number of 0 or more, not '") +
                 text + "'";
        return "";
      },
      "");
}

// Parses args into options; returns false when --help or --version printed to out.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::ostream& out) {
  CLI::App app(kDescription, kProgram);
  app.footer(kFooter);
  app.set_version_flag("--version", std::string(kProgram) + " " + Version());
  app.get_formatter()->column_width(26);

  std::vector<std::string> formats;
  bool tryHarder = false, all = false, gs1 = false;
  std::vector<std::string> skipPasses;
  std::string characterSet;
  app.add_option("--format", formats,
                 "look only for these symbologies: a name or a comma list; may be repeated")
      ->type_name("NAMES")
      ->allow_extra_args(false);
  app.add_flag("--try-harder", tryHarder, "spend more time: more rows, rotated linear symbols");
  app.add_flag("--all", all, "every symbol in the image, one line (or result) each");
  app.add_option("--skip-passes", skipPasses,
                 "leave out these further scan passes (names or groups: qr, linear)")
      ->type_name("LIST")
      ->delimiter(',');
  app.add_flag("--gs1", gs1, "read GS1 data: Code 128 starting with FNC1 gives ]C1");
  app.add_option("--charset", characterSet,
                 "character set of byte data that declares none (an iconv name)")
      ->type_name("NAME");
  app.add_flag("--json", options.json,
               "one JSON object per line and file (JSON Lines; see the README)");
  app.add_flag("-q,--quiet", options.quiet, "print the texts only, without file names");
  app.add_flag("--raw", options.raw,
               "print each text's bytes exactly, nothing added (no file name, no newline)");
  app.add_flag("-r,--recursive", options.recursive, "scan the folders' subfolders too");
  app.add_option("-j,--jobs", options.jobs, "scan N files at once (0: one per core); the "
                                            "output stays in input order")
      ->type_name("N")
      ->check(AtLeast(0));
  app.add_option("--max-pixels", options.maxPixels,
                 "refuse images of more than N pixels (default 100000000)")
      ->type_name("N")
      ->check(AtLeast(1));
  app.add_option("files", options.inputs, "image files, folders, or - for standard input")
      ->type_name("FILE");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return false;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return false;
  } catch (const CLI::ParseError& e) {
    throw TUsageError{e.what()};
  }
  try {
    BarcodeFormats wantedFormats;
    for (const std::string& list : formats) wantedFormats |= BarcodeFormatsFromString(list);
    options.reader.setFormats(wantedFormats)
        .setTryHarder(tryHarder)
        .setAllSymbols(all)
        .setGS1(gs1)
        .setCharacterSet(characterSet)
        .setSkipPasses(skipPasses);
  } catch (const Error& e) {
    throw TUsageError{e.what()};
  }
  if (options.inputs.empty()) throw TUsageError{"no image file given"};
  if (options.jobs == 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return true;
}

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TOptions options;
  try {
    if (!ParseOptions(args, options, out)) return kFound;
  } catch (const TUsageError& e) {
    err << kProgram << ": " << e.message << "\nTry '" << kProgram << " --help'.\n";
    return kError;
  }

  const std::vector<TInput> inputs = ExpandInputs(options);
  const THintDictionary hints = ScanHints(options.reader);
  const bool prefix = inputs.size() > 1;
  const bool progress =
      &err == &std::cerr && isatty(STDERR_FILENO) && inputs.size() > kProgressFiles;

  // Workers take the files in turn; this thread prints each file's output in input order.
  std::vector<std::optional<TFileOutput>> outputs(inputs.size());
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<size_t> next{0};
  auto work = [&] {
    TScanManager manager(TBarcodeFormat::AUTO, &hints, SkippedPasses(options.reader));
    for (size_t i; (i = next++) < inputs.size();) {
      TFileOutput output = ScanFile(inputs[i], options, manager, prefix);
      std::lock_guard lock(mutex);
      outputs[i] = std::move(output);
      ready.notify_all();
    }
  };
  std::vector<std::thread> workers;
  const size_t count = std::min<size_t>(static_cast<size_t>(options.jobs), inputs.size());
  for (size_t k = 0; k < count; ++k) workers.emplace_back(work);

  bool anyError = false;
  bool anyMissing = false;
  for (size_t i = 0; i < inputs.size(); ++i) {
    TFileOutput output;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return outputs[i].has_value(); });
      output = std::move(*outputs[i]);
      outputs[i].reset();
    }
    anyError |= output.error;
    anyMissing |= !output.error && !output.found;
    out << output.out;
    out.flush();
    if (progress && !output.err.empty()) err << "\r\033[K";
    err << output.err;
    if (progress) err << "\r" << i + 1 << "/" << inputs.size() << " files" << std::flush;
  }
  if (progress) err << "\r\033[K" << std::flush;
  for (std::thread& worker : workers) worker.join();
  return anyError ? kError : anyMissing ? kNothingFound : kFound;
}

}  // namespace quillon::cli
