#include "api/ScanHints.h"

#include <string>

#include "scan/ScanPasses.h"

namespace quillon {

THintDictionary ScanHints(const ReaderOptions& options) {
  THintDictionary hints;
  if (!options.formats().empty()) {
    TBarcodeFormatList formats;
    for (BarcodeFormat format : options.formats().list())
      formats.push_back(static_cast<TBarcodeFormat>(format));
    hints.Add(TDecodeHintType::POSSIBLE_FORMATS, std::move(formats));
  }
  if (options.tryHarder()) hints.Add(TDecodeHintType::TRY_HARDER);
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

  std::string skip = options.skipPasses();
  if (!options.tryInvert()) {
    for (const TScanPass& pass : ScanPasses()) {
      if (pass.name.find("invert") == std::string_view::npos) continue;
      if (!skip.empty()) skip += ',';
      skip += pass.name;
    }
  }
  if (!skip.empty()) hints.Add(TDecodeHintType::SKIP_SCAN_PASSES, std::move(skip));
  return hints;
}

std::optional<BarcodeFormat> PublicFormat(TBarcodeFormat format) {
  const auto value = static_cast<uint32_t>(format);
  const auto candidate = static_cast<BarcodeFormat>(value);
  if (value == 0 || ToString(candidate) == "NONE") return std::nullopt;
  return candidate;
}

bool Wanted(const ReaderOptions& options, TBarcodeFormat format) {
  const std::optional<BarcodeFormat> known = PublicFormat(format);
  return known && (options.formats().empty() || options.formats().contains(*known));
}

}  // namespace quillon
