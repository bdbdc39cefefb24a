/*
 * Translates the public reader options into what the scan manager takes: decode hints, a set of
 * passes to skip, and a speed and thread budget. The options are read and never changed. Wanted
 * works at the other end of a scan, testing the format of a result against the same options.
 */
#include "api/ScanHints.h"

#include <algorithm>
#include <string>
#include <thread>

#include "scan/Symbologies.h"

namespace quillon {

THintDictionary ScanHints(const ReaderOptions& options) {
  THintDictionary hints;
  // An empty format set means no restriction, so the hint is left out instead of being given an
  // empty list.
  if (!options.formats().empty()) {
    hints.Add(TDecodeHintType::POSSIBLE_FORMATS, options.formats().list());
  }
  if (options.tryHarder()) hints.Add(TDecodeHintType::TRY_HARDER);
  // The rotation setting matters here only together with tryHarder; alone it adds no hint.
  if (options.tryHarder() && !options.tryRotate())
    hints.Add(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
  if (!options.characterSet().empty())
    hints.Add(TDecodeHintType::CHARACTER_SET, options.characterSet());
  if (options.gs1()) hints.Add(TDecodeHintType::ASSUME_GS1);
  if (!options.allowedLengths().empty())
    hints.Add(TDecodeHintType::ALLOWED_LENGTHS, options.allowedLengths());
  if (!options.eanAddOns().empty())
    hints.Add(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, options.eanAddOns());
  if (options.code39CheckDigit()) hints.Add(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
  if (options.code39ExtendedMode()) hints.Add(TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
  if (options.codabarStartStop()) hints.Add(TDecodeHintType::RETURN_CODABAR_START_END);
  return hints;
}

TScanPassSet SkippedPasses(const ReaderOptions& options) {
  TScanPassSet skipped;
  for (const std::string& name : options.skipPasses()) skipped |= ScanPassesNamed(name);
  // Adds the inverted passes to those skipped by name, so a named pass stays skipped whatever
  // tryInvert says.
  if (!options.tryInvert())
    for (const TScanPass& pass : ScanPasses())
      if (pass.inverted) skipped.add(pass);
  return skipped;
}

TScanBudget ScanBudgetOf(const ReaderOptions& options) {
  TScanBudget budget;
  switch (options.speed()) {
    case ScanSpeed::Fast: budget.speed = TScanSpeed::Fast; break;
    case ScanSpeed::Balanced: budget.speed = TScanSpeed::Balanced; break;
    case ScanSpeed::Everything: budget.speed = TScanSpeed::Everything; break;
  }
  // hardware_concurrency may return 0 when the count is unknown; the maximum keeps at least one
  // thread.
  budget.threads = options.threads() > 0
                       ? options.threads()
                       : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return budget;
}

bool Wanted(const ReaderOptions& options, TBarcodeFormat format) {
  return FindSymbology(format) != nullptr &&
         (options.formats().empty() || options.formats().contains(format));
}

}  // namespace quillon
