#pragma once

#include "core/DecodeHintType.h"
#include "quillon/BarcodeFormat.h"
#include "quillon/ReaderOptions.h"
#include "scan/ScanBudget.h"
#include "scan/ScanPasses.h"

namespace quillon {

// The hints and the passes left out under which a TScanManager reads what options ask for:
// the one place where options become the readers' settings.
THintDictionary ScanHints(const ReaderOptions& options);
TScanPassSet SkippedPasses(const ReaderOptions& options);
// The speed and threads; a thread count of 0 becomes one per core.
TScanBudget ScanBudgetOf(const ReaderOptions& options);

// True when a result of format is one options ask for. The readers fall back to every
// reader when none of the requested formats has one, so results are checked again; a result
// that is no symbology (an add-on read alone) is never wanted.
bool Wanted(const ReaderOptions& options, TBarcodeFormat format);

}  // namespace quillon
