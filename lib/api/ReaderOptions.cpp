/*
 * Holds the setters that check and store what a caller asks of a scan, plus the text forms of the
 * scan speed and the public list of scan passes. The setters return the options themselves so
 * calls can be chained. Those that can reject a value test it before storing, so a throw leaves
 * the earlier setting in place. Bad values thus surface here as Error, before any image is
 * scanned.
 */
#include "quillon/ReaderOptions.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "common/CharacterSet.h"
#include "core/Exceptions.h"
#include "quillon/Error.h"
#include "scan/ScanPasses.h"

namespace quillon {

ReaderOptions& ReaderOptions::setFormats(BarcodeFormats formats) {
  // list() yields formats of the symbology table, so a stray bit is lost when the set is rebuilt
  // and the comparison fails. An empty set passes.
  BarcodeFormats known;
  for (BarcodeFormat format : formats.list()) known |= format;
  if (known != formats)
    throw Error("barcode format set " + std::to_string(formats.bits()) +
                " holds values that are no format");
  formats_ = formats;
  return *this;
}

ReaderOptions& ReaderOptions::setTryHarder(bool on) {
  tryHarder_ = on;
  return *this;
}

ReaderOptions& ReaderOptions::setTryRotate(bool on) {
  tryRotate_ = on;
  return *this;
}

ReaderOptions& ReaderOptions::setTryInvert(bool on) {
  tryInvert_ = on;
  return *this;
}

ReaderOptions& ReaderOptions::setAllSymbols(bool on) {
  allSymbols_ = on;
  return *this;
}

// An empty name is accepted and clears the setting; ScanHints then gives no character set hint.
ReaderOptions& ReaderOptions::setCharacterSet(std::string name) {
  // A name the decoders cannot convert from would fail every byte segment.
  if (!name.empty() && !IsKnownCharacterSet(name))
    throw Error("unknown character set '" + name + "'");
  characterSet_ = std::move(name);
  return *this;
}

ReaderOptions& ReaderOptions::setGS1(bool on) {
  gs1_ = on;
  return *this;
}

ReaderOptions& ReaderOptions::setAllowedLengths(std::vector<int> lengths) {
  // The whole list is checked before the move, so one bad length rejects all of them. An empty
  // list passes and means no restriction is handed on.
  for (int length : lengths)
    if (length < 1) throw Error("allowed length " + std::to_string(length) + " is not positive");
  allowedLengths_ = std::move(lengths);
  return *this;
}

ReaderOptions& ReaderOptions::setEanAddOns(std::vector<int> lengths) {
  for (int length : lengths)
    if (length != 2 && length != 5)
      throw Error("EAN add-ons have 2 or 5 digits, not " + std::to_string(length));
  eanAddOns_ = std::move(lengths);
  return *this;
}

ReaderOptions& ReaderOptions::setCode39CheckDigit(bool on) {
  code39CheckDigit_ = on;
  return *this;
}

ReaderOptions& ReaderOptions::setCode39ExtendedMode(bool on) {
  code39ExtendedMode_ = on;
  return *this;
}

ReaderOptions& ReaderOptions::setCodabarStartStop(bool on) {
  codabarStartStop_ = on;
  return *this;
}

ReaderOptions& ReaderOptions::setSkipPasses(std::vector<std::string> names) {
  for (const std::string& name : names) {
    try {
      // Called for its check alone; the names are stored as text and resolved again by
      // SkippedPasses.
      ScanPassesNamed(name);
    } catch (const TInvalidArgumentError& e) {
      // Callers of the public interface get Error, not the internal exception type.
      throw Error(e.what());
    }
  }
  skipPasses_ = std::move(names);
  return *this;
}

ReaderOptions& ReaderOptions::setSpeed(ScanSpeed speed) {
  ToString(speed);  // raises for a value that is no speed
  speed_ = speed;
  return *this;
}

ReaderOptions& ReaderOptions::setThreads(int count) {
  // Zero is allowed here; ScanBudgetOf replaces it with the number of cores.
  if (count < 0) throw Error("thread count " + std::to_string(count) + " is negative");
  threads_ = count;
  return *this;
}

namespace {

// The names must be lower case: parsing lowers the caller's letters and not these. A new speed
// needs a row here, or setSpeed will reject it.
constexpr std::pair<ScanSpeed, std::string_view> kSpeeds[] = {
    {ScanSpeed::Fast, "fast"}, {ScanSpeed::Balanced, "balanced"}, {ScanSpeed::Everything, "everything"}};

}  // namespace

ScanSpeed ScanSpeedFromString(std::string_view name) {
  for (const auto& [speed, text] : kSpeeds)
    if (std::equal(name.begin(), name.end(), text.begin(), text.end(), [](char a, char b) {
          // With both ends given, std::equal also compares lengths, so "fas" does not match
          // "fast".
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return speed;
  throw Error("unknown scan speed '" + std::string(name) + "' (fast, balanced or everything)");
}

std::string_view ToString(ScanSpeed speed) {
  for (const auto& [value, text] : kSpeeds)
    if (value == speed) return text;
  // Reached for a number cast to the enum; setSpeed relies on this throw for its check.
  throw Error("scan speed " + std::to_string(static_cast<int>(speed)) + " is no speed");
}

const std::vector<ScanPassInfo>& ScanPassList() {
  // The public copy is made once, on first use, and shared by later calls.
  static const std::vector<ScanPassInfo> kList = [] {
    std::vector<ScanPassInfo> list;
    for (const TScanPass& pass : ScanPasses())
      list.push_back({pass.name, pass.group, pass.description});
    return list;
  }();
  return kList;
}

}  // namespace quillon
