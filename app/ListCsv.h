#pragma once

#include <QByteArray>
#include <QList>

#include "EntryList.h"

namespace quillon::app {

// The entries as CSV (RFC 4180) in UTF-8: a header line "time,symbology,text", then one
// record per entry in list order. Times are ISO 8601 with their UTC offset; fields holding a
// comma, a quote or a line break are quoted, quotes doubled; records end with CR LF.
QByteArray ListCsv(const QList<TListEntry>& entries);

}  // namespace quillon::app
