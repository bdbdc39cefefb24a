#pragma once

#include <QString>

#include "SymbolOutline.h"
#include "quillon/Barcode.h"

namespace quillon::app {

// What the window keeps of a decoded symbol once the scan is over: the text, the symbology's
// name ("QR_CODE", "EAN_13"), the other fields as lines for people, and the outline.
struct TScannedSymbol {
  QString text;
  QString symbology;
  QString details;
  TSymbolOutline outline;
};

// The barcode's position is that of a scan of the frame's rows from frameTop on, so frameTop
// is added to its y to give frame coordinates.
TScannedSymbol ScannedSymbolOf(const Barcode& barcode, int frameTop);

// One line per field people read ("GS1: (01)09521234543213(10)AB" and a line per AI by name,
// "Error correction: M", "Add-on: 12", "Country: PL", "Orientation: 180°", ...); raw bytes
// and metadata without a label are left out.
QString Details(const Barcode& barcode);

}  // namespace quillon::app
