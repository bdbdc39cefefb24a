/*
 * Builds the whole CSV text as one string, quoting each field before the join so that the
 * separating commas stay bare, and encodes it at the end.
 */
#include "ListCsv.h"

#include <algorithm>

#include <QStringList>

namespace quillon::app {
namespace {

QString Field(const QString& value) {
  static const QString kSpecial = QStringLiteral(",\"\r\n");
  if (std::none_of(value.begin(), value.end(), [](QChar c) { return kSpecial.contains(c); }))
    return value;
  QString quoted = value;
  // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
  quoted.replace('"', QStringLiteral("\"\""));
  return '"' + quoted + '"';
}

QString IsoTime(const QDateTime& time) {
  if (!time.isValid()) return {};
  // Qt::ISODate writes no offset for a local time, hence the conversion to a fixed offset first.
  return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

}  // namespace

QByteArray ListCsv(const QList<TListEntry>& entries) {
  QString csv = QStringLiteral("time,symbology,text\r\n");
  for (const TListEntry& entry : entries)
    csv += QStringList{Field(IsoTime(entry.time)), Field(entry.symbology), Field(entry.text)}
               .join(',') +
           QStringLiteral("\r\n");
  return csv.toUtf8();
}

}  // namespace quillon::app
