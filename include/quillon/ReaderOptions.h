#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/BarcodeFormat.h"
#include "quillon/Error.h"
#include "quillon/Export.h"

namespace quillon {

// One of the further passes a scan runs where the readers' own path finds nothing (and, for
// every symbol, to find the rest); ReaderOptions::setSkipPasses leaves them out by name.
struct ScanPassInfo {
  std::string_view name;         // "qr-shapes", "linear-regions", ...
  std::string_view group;        // "qr" or "linear": the symbologies it looks for
  std::string_view description;  // a line for help texts
};

// Every further pass, in the order a scan runs them. A shared table, built once.
QUILLON_EXPORT const std::vector<ScanPassInfo>& ScanPassList();

// How much work a read does on an image.
enum class ScanSpeed : uint8_t {
  // For a live preview's frames, or many symbols fast: the readers' own search and the
  // cheapest further passes only; a large image whose structure lies in separate patches has
  // each patch scanned on its own, on the threads given.
  Fast,
  // The default: every further pass on the whole image, but a frame whose binarized tiles hold
  // no edges a symbol could be made of skips the 2-D searches.
  Balanced,
  // Every search on the whole image, whatever it looks like: for batch jobs that want all.
  Everything,
};

// The speed a name stands for: "fast", "balanced" or "everything" (any case); raises
// quillon::Error naming the accepted ones for any other.
QUILLON_EXPORT ScanSpeed ScanSpeedFromString(std::string_view name);
QUILLON_EXPORT std::string_view ToString(ScanSpeed speed);

// What a read looks for and how hard it tries. Setters return the object, so options chain:
// ReaderOptions().setFormats(BarcodeFormat::QR_CODE).setTryHarder(true). A setter given a
// value it cannot use raises quillon::Error and leaves the options as they were.
class QUILLON_EXPORT ReaderOptions {
 public:
  // The formats to look for; the empty set (the default) means every format.
  BarcodeFormats formats() const { return formats_; }
  ReaderOptions& setFormats(BarcodeFormats formats);
  // Spend more time: more rows of linear symbols, a closer search for QR finder patterns.
  bool tryHarder() const { return tryHarder_; }
  ReaderOptions& setTryHarder(bool on);
  // With tryHarder, also read linear symbols turned a quarter (default on).
  bool tryRotate() const { return tryRotate_; }
  ReaderOptions& setTryRotate(bool on);
  // Run the scan passes that look for light symbols on a dark ground (default on).
  bool tryInvert() const { return tryInvert_; }
  ReaderOptions& setTryInvert(bool on);
  // ReadBarcodes returns every symbol (the default) or stops at the first one.
  bool allSymbols() const { return allSymbols_; }
  ReaderOptions& setAllSymbols(bool on);
  // The character set of byte data that declares none (an iconv name such as "ISO-8859-1"
  // or "Shift_JIS"); empty (the default) guesses it. A name iconv does not know raises.
  const std::string& characterSet() const { return characterSet_; }
  ReaderOptions& setCharacterSet(std::string name);
  // Read symbols as GS1 data: Code 128's leading FNC1 gives "]C1", later ones a GS (0x1D).
  bool gs1() const { return gs1_; }
  ReaderOptions& setGS1(bool on);
  // The digit counts an ITF symbol may have; empty (the default) is 6, 8, 10, 12 and 14.
  // Counts below 1 raise.
  const std::vector<int>& allowedLengths() const { return allowedLengths_; }
  ReaderOptions& setAllowedLengths(std::vector<int> lengths);
  // The EAN/UPC add-on lengths accepted (2 and/or 5): a symbol whose add-on has another
  // length is not reported. Empty (the default) accepts either.
  const std::vector<int>& eanAddOns() const { return eanAddOns_; }
  ReaderOptions& setEanAddOns(std::vector<int> lengths);
  // Code 39: the last character is a check digit (verified and removed); the full-ASCII
  // shift pairs are decoded.
  bool code39CheckDigit() const { return code39CheckDigit_; }
  ReaderOptions& setCode39CheckDigit(bool on);
  bool code39ExtendedMode() const { return code39ExtendedMode_; }
  ReaderOptions& setCode39ExtendedMode(bool on);
  // Codabar: keep the start and stop characters (A to D) in the text.
  bool codabarStartStop() const { return codabarStartStop_; }
  ReaderOptions& setCodabarStartStop(bool on);
  // Further scan passes to leave out: each name a pass of ScanPassList(), a group ("qr",
  // "linear": its passes) or "all" (the readers' own path alone); empty (the default) runs
  // every pass. An unknown name raises, listing the accepted ones.
  const std::vector<std::string>& skipPasses() const { return skipPasses_; }
  ReaderOptions& setSkipPasses(std::vector<std::string> names);
  // How much work a read does (default Balanced).
  ScanSpeed speed() const { return speed_; }
  ReaderOptions& setSpeed(ScanSpeed speed);
  // The threads a fast read of every symbol in a large image may use: 0 (the default) one per
  // core, 1 the caller's thread alone. The symbols found and their order do not depend on it.
  // Negative counts raise.
  int threads() const { return threads_; }
  ReaderOptions& setThreads(int count);

 private:
  BarcodeFormats formats_;
  bool tryHarder_ = false;
  bool tryRotate_ = true;
  bool tryInvert_ = true;
  bool allSymbols_ = true;
  bool gs1_ = false;
  bool code39CheckDigit_ = false;
  bool code39ExtendedMode_ = false;
  bool codabarStartStop_ = false;
  std::string characterSet_;
  std::vector<int> allowedLengths_;
  std::vector<int> eanAddOns_;
  std::vector<std::string> skipPasses_;
  ScanSpeed speed_ = ScanSpeed::Balanced;
  int threads_ = 0;
};

}  // namespace quillon
