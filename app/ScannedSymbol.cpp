#include "ScannedSymbol.h"

#include <QStringList>

namespace quillon::app {
namespace {

struct TMetadataLabel {
  TResultMetadataType key;
  const char* label;
  const char* unit;
};

// In the order the tooltip lists them.
constexpr TMetadataLabel kLabels[] = {
    {TResultMetadataType::ERROR_CORRECTION_LEVEL, "Error correction", ""},
    {TResultMetadataType::UPC_EAN_EXTENSION, "Add-on", ""},
    {TResultMetadataType::POSSIBLE_COUNTRY, "Country", ""},
    {TResultMetadataType::SUGGESTED_PRICE, "Suggested price", ""},
    {TResultMetadataType::ISSUE_NUMBER, "Issue", ""},
    {TResultMetadataType::ORIENTATION, "Orientation", "\u00b0"},
    {TResultMetadataType::STRUCTURED_APPEND_SEQUENCE, "Structured append sequence", ""},
    {TResultMetadataType::STRUCTURED_APPEND_PARITY, "Structured append parity", ""},
};

}  // namespace

QString MetadataDetails(const TMetadataDictionary& metadata) {
  QStringList lines;
  for (const TMetadataLabel& label : kLabels) {
    const auto it = metadata.find(label.key);
    if (it == metadata.end()) continue;
    QString value;
    if (const int* number = std::get_if<int>(&it->second))
      value = QString::number(*number);
    else if (const std::string* text = std::get_if<std::string>(&it->second))
      value = QString::fromStdString(*text);
    else
      continue;
    lines << QStringLiteral("%1: %2%3").arg(QString::fromUtf8(label.label), value,
                                           QString::fromUtf8(label.unit));
  }
  return lines.join('\n');
}

TScannedSymbol ScannedSymbolOf(const TReadResult& result, int frameTop) {
  std::vector<QPointF> points;
  for (const TResultPointPtr& point : result.ResultPoints())
    if (point) points.emplace_back(point->x(), point->y() + frameTop);
  const std::string_view name = ToString(result.BarcodeFormat());
  return TScannedSymbol{
      QString::fromStdString(result.Text()),
      QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
      result.ResultMetaData() ? MetadataDetails(*result.ResultMetaData()) : QString(),
      OutlineOf(result.BarcodeFormat(), points)};
}

}  // namespace quillon::app
