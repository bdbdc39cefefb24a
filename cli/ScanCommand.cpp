/*
 * Runs the quillon-scan command: parses the arguments, expands folders into a list of files, scans
 * them on worker threads and prints the results in input order. ParseOptions fills a TOptions,
 * which the workers then share and only read. ExpandInputs makes the list whose indexes tie each
 * TInput to its slot of output. ScanFile turns one input into finished text for both streams, so
 * the workers do no printing themselves. A wrong command line ends the run before any file is
 * opened, while a file that fails is reported and the rest go on.
 */
#include "ScanCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "ResultJson.h"
#include "quillon/ImageFile.h"
#include "quillon/ReadBarcodes.h"
#include "quillon/Version.h"

namespace quillon::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "quillon-scan";
// The help text of --max-pixels spells this number out, so the two must change together.
constexpr int64_t kDefaultMaxPixels = 100'000'000;
// More files than this show a progress line on a terminal.
constexpr size_t kProgressFiles = 20;

// Whether plain output lines start with the file name: as grep does, when there are several
// files, unless asked.
enum class TFileNames { kWhenSeveral, kAlways, kNever };

// The values that outlive parsing. Options needing translation or a cross-check are first held in
// locals of ParseOptions and reach reader or fileNames from there.
struct TOptions {
  ReaderOptions reader;
  bool json = false;
  bool raw = false;
  bool symbology = false;
  TFileNames fileNames = TFileNames::kWhenSeveral;
  bool recursive = false;
  int jobs = 1;
  int64_t maxPixels = kDefaultMaxPixels;
  std::vector<std::string> inputs;
};

// Thrown by ParseOptions and caught in RunScanCommand, which adds the program name and the pointer
// to --help. It does not derive from std::exception, so a handler for that type would miss it.
struct TUsageError {
  std::string message;
};

// One file to scan: the name printed, the path read, and the reason it cannot be read when
// that is known before loading (a folder that cannot be listed).
struct TInput {
  std::string name;
  std::string path;
  // When set, ScanFile raises it instead of loading, so the failure is printed at the folder's
  // place in the order and counts towards the exit status like any other.
  std::string error;
};

// The files the command line stands for, with what its folders held besides images.
struct TInputs {
  std::vector<TInput> files;
  std::string notes;          // for stderr: folders without images, files skipped
  bool emptyFolder = false;   // a folder held no image: nothing read there
};

// What scanning one file prints, kept until the files before it are printed.
struct TFileOutput {
  std::string out;
  std::string err;
  bool error = false;
  // Means something only when error is false; a failed file is not also counted as one without
  // symbols.
  bool found = false;
};

// False for a file that starts as no image format does. A file that cannot be opened stays
// in, so that loading it tells the user why.
bool MayBeImage(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::array<uint8_t, ImageFile::kSignatureBytes> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  // A file shorter than the signature makes read fail, yet gcount still tells how many bytes
  // arrived, so only those are judged.
  return ImageFile::HasImageSignature(head.data(), static_cast<size_t>(in.gcount()));
}

// The image files of a folder (of its subfolders too with recursive) in name order; other
// files are told by their content, as files named on the command line are, and counted.
void AddFolder(const std::string& folder, bool recursive, TInputs& inputs) {
  std::vector<std::string> files;
  size_t skipped = 0;
  std::error_code ec;
  auto add = [&](const fs::directory_entry& entry) {
    std::error_code typeError;
    // Folders, pipes and devices are passed over without being counted as skipped. Opening a pipe
    // in MayBeImage could block until something writes to it.
    if (!entry.is_regular_file(typeError)) return;
    if (MayBeImage(entry.path()))
      files.push_back(entry.path().string());
    else
      ++skipped;
  };
  const auto options = fs::directory_options::skip_permission_denied;
  // Both loops advance with increment(ec), since ++ would throw on a failure. Links to folders are
  // not followed in the recursive walk, as the options do not ask for it, so a link back to a
  // parent cannot make it endless.
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end;
         it.increment(ec))
      add(*it);
  } else {
    for (fs::directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec))
      add(*it);
  }
  if (ec) {
    // A failure part way through drops the files gathered so far: the folder becomes a single
    // input that carries the reason, and no note is written for it.
    inputs.files.push_back({folder, folder, ec.message()});
    return;
  }
  const std::string skippedNote =
      skipped == 1 ? "1 file that is not an image skipped"
                   : std::to_string(skipped) + " files that are not images skipped";
  if (files.empty()) {
    // Kept apart from the file list because there is no input to attach it to; RunScanCommand
    // starts from it when working out the exit status.
    inputs.emptyFolder = true;
    inputs.notes += std::string(kProgram) + ": " + folder + ": no image files" +
                    (skipped ? ", " + skippedNote : "") + "\n";
  } else if (skipped) {
    inputs.notes += std::string(kProgram) + ": " + folder + ": " + skippedNote + "\n";
  }
  // Directory iteration has no defined order, so sorting makes runs repeatable. The comparison is
  // by character, not by number: img10.png comes before img2.png.
  std::sort(files.begin(), files.end());
  for (std::string& file : files) inputs.files.push_back({file, file, ""});
}

// Keeps the order of the command line, with each folder's files put in where the folder stood; a
// file named twice is scanned twice. A path that does not exist is not a directory, so it stays in
// the list as a plain file and fails when it is loaded.
TInputs ExpandInputs(const TOptions& options) {
  TInputs inputs;
  for (const std::string& arg : options.inputs) {
    std::error_code ec;
    if (arg == "-")
      inputs.files.push_back({"-", "/dev/stdin", ""});
    else if (fs::is_directory(arg, ec))
      AddFolder(arg, options.recursive, inputs);
    else
      inputs.files.push_back({arg, arg, ""});
  }
  return inputs;
}

// A text on one line that still tells every text apart: backslash, line feed, carriage return
// and tab as \\, \n, \r and \t, the other control characters as \xHH.
std::string Escaped(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    // char may be signed, in which case bytes from 0x80 up would be negative and pass for control
    // characters below 0x20. As unsigned values they go through unchanged, which keeps UTF-8 text
    // readable.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      // Escaping the backslash itself keeps the result unambiguous: a line feed prints as \n,
      // while a backslash followed by the letter n prints as \\n.
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          // Always two digits: byte 0x1D prints as \x1D and byte 0x07 as \x07.
          line += "\\x";
          line += kDigits[byte >> 4];
          line += kDigits[byte & 15];
        } else {
          line += c;
        }
    }
  }
  return line;
}

std::string PlainLines(const std::vector<Barcode>& barcodes, const std::string& name,
                       const TOptions& options, bool prefix) {
  std::string out;
  for (const Barcode& barcode : barcodes) {
    // Raw output takes the undecoded bytes and skips the name, the escaping and the newline, so
    // the bytes of several symbols run together without a separator.
    if (options.raw) {
      out.append(barcode.bytes.begin(), barcode.bytes.end());
      continue;
    }
    if (prefix) out += name + ": ";
    if (options.symbology) out += std::string(ToString(barcode.format)) + ":";
    // Asked for GS1, a GS1 symbol prints as people read it, an invalid one marked so.
    if (options.reader.gs1() && barcode.gs1)
      out += Escaped(barcode.gs1HumanReadable) + (barcode.gs1Valid ? "" : " (invalid GS1)");
    else
      out += Escaped(barcode.text);
    // For an EAN symbol with an add-on, a line built with both prefixes reads name: FORMAT:text
    // addon.
    if (!barcode.addOn.empty()) out += " " + barcode.addOn;
    out += "\n";
  }
  return out;
}

// Runs on a worker thread, where an escaping exception would end the whole process, so anything
// derived from std::exception becomes output instead. With --json the failure goes to both
// streams: a message for the user on one and an object on the other, so that every input still has
// its JSON line.
TFileOutput ScanFile(const TInput& input, const TOptions& options, bool prefix) {
  TFileOutput output;
  try {
    if (!input.error.empty()) throw std::runtime_error(input.error);
    const ImageFile image = ImageFile::Load(input.path, options.maxPixels);
    const ImageView view = image.view();
    // The clock starts after loading, so the reported time covers ReadBarcodes alone.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Barcode> barcodes = ReadBarcodes(view, options.reader);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    output.found = !barcodes.empty();
    output.out = options.json ? ResultJson(input.name, barcodes, ms) + "\n"
                              : PlainLines(barcodes, input.name, options, prefix);
  } catch (const std::exception& e) {
    output.error = true;
    output.err = std::string(kProgram) + ": " + input.name + ": " + e.what() + "\n";
    if (options.json) output.out = ErrorJson(input.name, e.what()) + "\n";
  }
  return output;
}

constexpr const char* kDescription =
    "Decode the barcodes in image files (PNG, JPEG, GIF, TIFF, WebP, BMP, PBM/PGM/PPM) and "
    "print their text, one line a symbol; with several files each line starts with the file "
    "name. A folder stands for the image files in it, in name order (files that are no image "
    "are skipped and counted); - reads an image from standard input.";

// The formats and passes come from the library's tables, so that help and library agree.
std::string Footer() {
  std::string readable, others;
  for (const SymbologyInfo& symbology : Symbologies()) {
    // The reference lets the same line extend either list; the separator goes in front of each
    // name but the first, so neither list ends in a comma.
    std::string& list = symbology.readable ? readable : others;
    list += (list.empty() ? "" : ", ") + std::string(symbology.shortName);
  }
  std::string passes;
  for (const ScanPassInfo& pass : ScanPassList())
    passes += "\n  " + std::string(pass.name) +
              std::string(std::max<size_t>(2, 28 - pass.name.size()), ' ') +
              std::string(pass.description) + " (" + std::string(pass.group) + ")";
  return "Output: a text prints on one line: backslash as \\\\, line feed as \\n, carriage "
         "return as \\r, tab as \\t, other control characters as \\xHH; an EAN/UPC add-on "
         "follows after a space. --raw writes the bytes unchanged instead.\n\n"
         "Formats: " + readable + "; also the canonical names (QR_CODE, EAN_13, ...) and "
         "aliases, in any case; linear (or 1d) and 2d name groups." +
         (others.empty() ? "" : " Known but not yet read: " + others + ".") +
         "\n\nPasses, in the order they run:" + passes +
         "\n\nExit status: 0 every file held a symbol, 1 some file (or folder) held none, 2 a "
         "file could not be read or the command line is wrong.\n";
}

// Options as a user reads them: "-j, --jobs N" or "--try-rotate, --no-try-rotate", without
// the library's own notes on defaults and exclusions (the descriptions say those).
class THelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    if (positional) return option->get_name(true, false);
    std::string names;
    for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : option->get_lnames()) names += (names.empty() ? "--" : ", --") + name;
    return names;
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    // A type size of 0 marks a flag, which takes no value and so shows none in the help.
    return option->get_type_size() == 0 ? "" : " " + option->get_type_name();
  }
};

// A whole number of at least min, said in the words of the rest of the messages.
CLI::Validator AtLeast(long long min) {
  // CLI11 takes a returned text as the error message and an empty one as acceptance. The test of
  // end rejects trailing characters: for "4x" stoll gives 4 but stops at 1 of 2 characters. Input
  // without digits or too large for long long makes stoll throw, and end is set to 0 to fail the
  // same test.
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
  app.footer(Footer());
  app.formatter(std::make_shared<THelpFormatter>());
  app.get_formatter()->column_width(30);
  // Replaces CLI11's default help flag, which also claims -h; that letter is needed below for
  // --no-filename.
  app.set_help_flag("--help", "print this help and exit");
  app.set_version_flag("--version", std::string(kProgram) + " " + Version(),
                       "print the version and exit");

  std::vector<std::string> formats;
  bool tryHarder = false, tryRotate = true, tryInvert = true, all = false, gs1 = false;
  bool code39CheckDigit = false, code39Extended = false, codabarStartStop = false;
  bool quiet = false, withFileName = false, noFileName = false;
  std::vector<int> eanAddOns, itfLengths;
  std::vector<std::string> skipPasses;
  std::string characterSet, speed = "balanced";
  // The -1 does not reach the reader: threads is passed on only when --threads was given, and then
  // AtLeast(0) has already checked it.
  int threads = -1;
  // Without allow_extra_args(false) a vector option would go on taking arguments, so "--format
  // NAME photo.png" would swallow the file. No delimiter is set here because
  // BarcodeFormatsFromString receives each comma list whole.
  app.add_option("--format", formats,
                 "look only for these symbologies: a comma list of names; may be repeated")
      ->type_name("NAME[,NAME...]")
      ->allow_extra_args(false);
  app.add_flag("--try-harder", tryHarder, "spend more time: more rows, rotated linear symbols");
  // The exclamation mark makes the second name set the variable to false. Since the default is
  // true, --no-try-rotate is the name that changes anything.
  app.add_flag("--try-rotate,!--no-try-rotate", tryRotate,
               "with --try-harder, read linear symbols turned a quarter (default on)");
  app.add_flag("--try-invert,!--no-try-invert", tryInvert,
               "run the passes for light symbols on a dark ground (default on)");
  app.add_flag("--all", all, "every symbol in the image, one line (or result) each");
  app.add_option("--skip-passes", skipPasses,
                 "leave out these further scan passes: a comma list of the names below, of "
                 "the groups qr and linear, or all")
      ->type_name("PASS[,PASS...]")
      ->delimiter(',')
      ->allow_extra_args(false);
  app.add_option("--speed", speed,
                 "how much work a scan does: fast (live frames), balanced (the default) or "
                 "everything (every search on the whole image)")
      ->type_name("SPEED");
  // The pointer is kept because a value alone cannot tell whether the user gave the option;
  // count() can, once parsing is done.
  CLI::Option* threadsOption =
      app.add_option("--threads", threads,
                     "with --speed fast, threads for the regions of one large image (0: one "
                     "per core, the default for one file at a time; 1 with --jobs)")
          ->type_name("N")
          ->check(AtLeast(0));
  app.add_flag("--gs1", gs1, "GS1 symbols as (01)09521234543213(10)AB, invalid ones marked");
  app.add_option("--charset", characterSet,
                 "character set of byte data that declares none (an iconv name)")
      ->type_name("NAME");
  app.add_option("--ean-add-ons", eanAddOns,
                 "report EAN/UPC symbols only with an add-on of these lengths (2, 5)")
      ->type_name("N[,N]")
      ->delimiter(',')
      ->check(AtLeast(1))
      ->allow_extra_args(false);
  app.add_option("--itf-lengths", itfLengths,
                 "digit counts an ITF symbol may have (default 6,8,10,12,14)")
      ->type_name("N[,N...]")
      ->delimiter(',')
      ->check(AtLeast(1))
      ->allow_extra_args(false);
  app.add_flag("--code39-check-digit", code39CheckDigit,
               "Code 39: the last character is a check digit, verified and removed");
  app.add_flag("--code39-extended", code39Extended, "Code 39: decode full-ASCII shift pairs");
  app.add_flag("--codabar-start-stop", codabarStartStop,
               "Codabar: keep the start and stop characters in the text");
  CLI::Option* json = app.add_flag(
      "--json", options.json, "one JSON object per line and file (JSON Lines; man quillon-scan)");
  CLI::Option* symbology = app.add_flag("--symbology", options.symbology,
                                        "put the symbology before each text: QR_CODE:text");
  CLI::Option* with = app.add_flag("-H,--with-filename", withFileName,
                                   "start each line with the file name, also for one file");
  CLI::Option* without = app.add_flag("-h,--no-filename", noFileName,
                                      "never start a line with the file name");
  CLI::Option* quietFlag =
      app.add_flag("-q,--quiet", quiet, "print the texts only (the same as --no-filename)");
  CLI::Option* raw = app.add_flag(
      "--raw", options.raw, "write each symbol's bytes exactly, nothing added (no name, no newline)");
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
  // JSON has fields of its own for everything the plain options shape, and --raw adds nothing
  // to the bytes: asking for both is a mistake worth telling.
  const std::pair<CLI::Option*, CLI::Option*> kExclusive[] = {
      {json, symbology}, {json, with},     {json, without}, {json, quietFlag}, {json, raw},
      {raw, symbology},  {raw, with},      {with, without}, {with, quietFlag}};

  // CLI11's parse on a vector expects the arguments last first, as it takes them off the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must stand before the general one or they would be reported as usage errors.
    out << app.help();
    return false;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return false;
  } catch (const CLI::ParseError& e) {
    throw TUsageError{e.what()};
  }
  // Runs after parsing, when the counts are filled in. Pairs that agree are not listed: --raw with
  // --quiet passes, as raw output has no names anyway.
  for (const auto& [a, b] : kExclusive)
    if (a->count() > 0 && b->count() > 0)
      throw TUsageError{a->get_name() + " and " + b->get_name() + " exclude each other"};
  if (withFileName) options.fileNames = TFileNames::kAlways;
  // Cannot override a --with-filename, since that pair was refused above.
  if (noFileName || quiet) options.fileNames = TFileNames::kNever;
  // Names are turned into library values only here, so an Error raised by a parser or setter is
  // shown as a usage error instead of leaving the function.
  try {
    BarcodeFormats wantedFormats;
    for (const std::string& list : formats) wantedFormats |= BarcodeFormatsFromString(list);
    options.reader.setFormats(wantedFormats)
        .setTryHarder(tryHarder)
        .setTryRotate(tryRotate)
        .setTryInvert(tryInvert)
        .setAllSymbols(all)
        .setGS1(gs1)
        .setCharacterSet(characterSet)
        .setEanAddOns(eanAddOns)
        .setAllowedLengths(itfLengths)
        .setCode39CheckDigit(code39CheckDigit)
        .setCode39ExtendedMode(code39Extended)
        .setCodabarStartStop(codabarStartStop)
        .setSkipPasses(skipPasses)
        .setSpeed(ScanSpeedFromString(speed));
    // Files scanned at once already keep the cores busy.
    if (threadsOption->count() > 0) {
      options.reader.setThreads(threads);
    } else if (options.jobs != 1) {
      // Reached for --jobs 0 too, which still means one per core at this point. With one job and
      // no --threads, the reader keeps its own default.
      options.reader.setThreads(1);
    }
  } catch (const Error& e) {
    throw TUsageError{e.what()};
  }
  // Checked by hand and this late, so that --help and --version work without a file.
  if (options.inputs.empty()) throw TUsageError{"no image file given"};
  // hardware_concurrency may return 0 when the number is unknown. Without the floor of 1 no worker
  // would start, and the printing loop would wait forever.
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

  const TInputs expanded = ExpandInputs(options);
  const std::vector<TInput>& inputs = expanded.files;
  err << expanded.notes;
  // The count is taken after folders are expanded: a folder with one image prints no names, one
  // with two images does.
  const bool prefix = options.fileNames == TFileNames::kAlways ||
                      (options.fileNames == TFileNames::kWhenSeveral && inputs.size() > 1);
  // The stream is compared with std::cerr because isatty looks at the process's descriptor and
  // says nothing about another stream passed as err.
  const bool progress =
      &err == &std::cerr && isatty(STDERR_FILENO) && inputs.size() > kProgressFiles;

  // Workers take the files in turn; this thread prints each file's output in input order.
  std::vector<std::optional<TFileOutput>> outputs(inputs.size());
  // Guards the slots of outputs, which the workers fill and this thread empties.
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic increment hands each index to exactly one worker. Each worker steps once past the
    // end before it stops, which does no harm.
    for (size_t i; (i = next++) < inputs.size();) {
      // The scan runs outside the lock; holding it here would let only one file be scanned at a
      // time.
      TFileOutput output = ScanFile(inputs[i], options, prefix);
      std::lock_guard lock(mutex);
      outputs[i] = std::move(output);
      ready.notify_all();
    }
  };
  std::vector<std::thread> workers;
  // No more threads than files. If the folders held no images at all, this is 0, both loops are
  // skipped and the exit status comes from emptyFolder.
  const size_t count = std::min<size_t>(static_cast<size_t>(options.jobs), inputs.size());
  for (size_t k = 0; k < count; ++k) workers.emplace_back(work);

  bool anyError = false;
  bool anyMissing = expanded.emptyFolder;
  for (size_t i = 0; i < inputs.size(); ++i) {
    TFileOutput output;
    {
      std::unique_lock lock(mutex);
      // Waits for this very file even if later ones are done: when file 2 finishes first, its
      // output stays in its slot until files 0 and 1 are printed. The predicate also covers a
      // result stored before the wait began.
      ready.wait(lock, [&] { return outputs[i].has_value(); });
      output = std::move(*outputs[i]);
      // A moved-from optional still counts as filled; the reset drops what is left, so printed
      // files do not pile up in memory.
      outputs[i].reset();
    }
    anyError |= output.error;
    anyMissing |= !output.error && !output.found;
    out << output.out;
    // Flushed before err is written, so that on a terminal the results and messages appear in the
    // order of the files.
    out.flush();
    // Goes back to the start of the line and erases the progress count, or the message would be
    // printed over it.
    if (progress && !output.err.empty()) err << "\r\033[K";
    err << output.err;
    if (progress) err << "\r" << i + 1 << "/" << inputs.size() << " files" << std::flush;
  }
  if (progress) err << "\r\033[K" << std::flush;
  // All slots have been filled by now, so the workers are only leaving their loops. They must be
  // joined before returning, since they use locals of this function and destroying a joinable
  // std::thread terminates the program.
  for (std::thread& worker : workers) worker.join();
  // An unreadable file outweighs one without symbols, so a run with both returns kError.
  return anyError ? kError : anyMissing ? kNothingFound : kFound;
}

}  // namespace quillon::cli
