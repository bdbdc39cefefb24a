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

QString Line(const char* label, const std::string& value) {
  return QStringLiteral("%1: %2").arg(QString::fromUtf8(label), QString::fromStdString(value));
}

}  // namespace

QString Details(const Barcode& barcode) {
  QStringList lines;
  if (!barcode.ecLevel.empty()) lines << Line("Error correction", barcode.ecLevel);
  if (!barcode.addOn.empty()) lines << Line("Add-on", barcode.addOn);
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
  for (const Point& point : barcode.position) position.emplace_back(point.x, point.y + frameTop);
  const std::string_view name = ToString(barcode.format);
  return TScannedSymbol{QString::fromStdString(barcode.text),
                        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                        Details(barcode), OutlineOf(position)};
}

}  // namespace quillon::app
