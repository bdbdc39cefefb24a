#pragma once

#include <QString>

#include "SymbolOutline.h"
#include "core/ReadResult.h"

namespace quillon::app {

// What the window keeps of a decoded symbol once the scan's result is gone: the text, the
// symbology's name ("QR_CODE", "EAN_13"), the metadata as lines for people, and the outline.
struct TScannedSymbol {
  QString text;
  QString symbology;
  QString details;
  TSymbolOutline outline;
};

// The result's points are those of a scan of the frame's rows from frameTop on, so frameTop
// is added to their y to give frame coordinates.
TScannedSymbol ScannedSymbolOf(const TReadResult& result, int frameTop);

// One line per metadata entry people read ("Error correction: M", "Add-on: 12",
// "Country: PL", "Orientation: 180°", ...); byte segments and unknown keys are left out.
QString MetadataDetails(const TMetadataDictionary& metadata);

}  // namespace quillon::app
