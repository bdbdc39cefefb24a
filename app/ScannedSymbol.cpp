/*
 * Turns a decoded barcode into the strings and outline the window keeps. ScannedSymbolOf shifts
 * the position into frame coordinates, passes it to OutlineOf, and has Details build the lines for
 * people. Apart from the GS1 lines, a field that is empty, missing or zero gives no line, so a
 * barcode with none of them has empty details.
 */
#include "ScannedSymbol.h"

#include <QStringList>

namespace quillon::app {
namespace {

struct TMetadataLabel {
  const char* key;
  const char* label;
};

// In the order the tooltip lists them, after the fields of their own.
constexpr TMetadataLabel kLabels[] = {
    {"POSSIBLE_COUNTRY", "Country"},
    {"SUGGESTED_PRICE", "Suggested price"},
    {"ISSUE_NUMBER", "Issue"},
    {"STRUCTURED_APPEND_SEQUENCE", "Structured append sequence"},
    {"STRUCTURED_APPEND_PARITY", "Structured append parity"},
};

// One arg call fills in both places, so a value that itself holds %1 is kept as it is.
QString Line(const char* label, const std::string& value) {
  return QStringLiteral("%1: %2").arg(QString::fromUtf8(label), QString::fromStdString(value));
}

}  // namespace

QString Details(const Barcode& barcode) {
  QStringList lines;
  // A GS1 symbol as printed, then each AI by name, one that breaks its rules marked.
  if (barcode.gs1) {
    lines << Line("GS1", barcode.gs1HumanReadable);
    for (const GS1Element& element : barcode.gs1Elements) {
      QString line = QStringLiteral("(%1) %2: %3")
                         .arg(QString::fromStdString(element.ai),
                              QString::fromStdString(element.name),
                              QString::fromStdString(element.value));
      if (!element.error.empty())
        line += QStringLiteral(" \u2014 invalid: ") + QString::fromStdString(element.error);
      lines << line;
    }
  }
  if (!barcode.ecLevel.empty()) lines << Line("Error correction", barcode.ecLevel);
  if (!barcode.addOn.empty()) lines << Line("Add-on", barcode.addOn);
  // The table sets the order of the lines, whatever order the metadata is stored in.
  for (const TMetadataLabel& label : kLabels) {
    const auto it = barcode.metadata.find(label.key);
    if (it != barcode.metadata.end()) lines << Line(label.label, it->second);
  }
  if (barcode.orientation != 0)
    lines << Line("Orientation", std::to_string(barcode.orientation) + "\u00b0");
  return lines.join('\n');
}

TScannedSymbol ScannedSymbolOf(const Barcode& barcode, int frameTop) {
  std::vector<QPointF> position;
  // With frameTop 40, a point at y 10 becomes y 50; x is unchanged.
  for (const Point& point : barcode.position) position.emplace_back(point.x, point.y + frameTop);
  const std::string_view name = ToString(barcode.format);
  // The name is a view that need not end in a null character, so its length is passed along.
  return TScannedSymbol{QString::fromStdString(barcode.text),
                        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                        Details(barcode), OutlineOf(position)};
}

}  // namespace quillon::app
