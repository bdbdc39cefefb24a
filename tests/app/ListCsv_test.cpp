/*
 * Checks the CSV text built from list entries in two ways. One test writes it to a temporary file,
 * has a separate Python process parse it and compares the records field by field, so quoting is
 * judged by a foreign reader. The other compares exact bytes, which pins the line ends and the
 * quoting that a tolerant reader would hide.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "ListCsv.h"

using quillon::app::ListCsv;
using quillon::app::TListEntry;

namespace {

// The records of a CSV file as Python's csv module reads them: an independent reader.
QList<QStringList> ReadBack(const QString& file) {
  QProcess python;
  // newline='' keeps CR and LF inside fields as written, and strict makes malformed quoting raise
  // an error. JSON carries the fields back, so their line breaks cannot be mistaken for record
  // ends.
  python.start(QStringLiteral("python3"),
               {"-c",
                "import csv, json, sys\n"
                "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
                "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                file});
  // A failed start, a timeout or a Python error gives an empty list, which the caller's record
  // count, at least 1 for the header, turns into a test failure.
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    qWarning() << python.readAllStandardError();
    return {};
  }
  QList<QStringList> records;
  for (const QJsonValue& record : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
    records << record.toVariant().toStringList();
  return records;
}

}  // namespace

class ListCsvTest : public QObject {
  Q_OBJECT

 private slots:
  // Texts that need quoting come back whole, in list order, after the header.
  void readsBack() {
    const QDateTime time(QDate(2026, 12, 30), QTime(6, 9, 29), QTimeZone(3600));
    const QList<TListEntry> entries = {
        {"a, b", "QR_CODE", "", time},
        {"say \"hi\"", "CODE_128", "", time.addSecs(1)},
        {"line one\nline two", "QR_CODE", "", time.addSecs(2)},
        {"crlf\r\nand lone cr\r", "QR_CODE", "", time.addSecs(3)},
        {"\"quoted,\nall\"", "QR_CODE", "", time.addSecs(4)},
        {QString::fromUtf8("Gr\u00fc\u00dfe \u65e5\u672c \U0001F600"), "QR_CODE", "", time},
        {"5901234123457", "EAN_13", "Add-on: 12", QDateTime()},
        {" spaced ", "", "", time},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("list.csv");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(ListCsv(entries));
    // Closing flushes the buffered bytes before the other process reads the file.
    out.close();

    const QList<QStringList> records = ReadBack(file);
    // A mismatch returns from the test here, so the indexing below stays in range.
    QCOMPARE(records.size(), entries.size() + 1);
    QCOMPARE(records[0], (QStringList{"time", "symbology", "text"}));
    for (qsizetype i = 0; i < entries.size(); ++i) {
      const TListEntry& entry = entries[i];
      // An entry without a valid time, such as the EAN_13 one, must give an empty first field.
      const QString time = entry.time.isValid() ? entry.time.toString(Qt::ISODate) : QString();
      QCOMPARE(records[i + 1], (QStringList{time, entry.symbology, entry.text}));
    }
    // The loop formats its expected times itself; this literal fixes the form, with the 3600 s
    // offset as +01:00.
    QCOMPARE(records[1][0], QStringLiteral("2026-12-30T06:09:29+01:00"));
  }

  // Records end with CR LF; only fields that need it are quoted.
  void quotesOnlyWhereNeeded() {
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    // The quote in x"y is doubled and the field wrapped in quotes, while plain stays bare.
    QCOMPARE(ListCsv({{"plain", "QR_CODE", "", time}, {"x\"y", "ITF", "", time}}),
             QByteArray("time,symbology,text\r\n"
                        "2026-01-02T03:04:05Z,QR_CODE,plain\r\n"
                        "2026-01-02T03:04:05Z,ITF,\"x\"\"y\"\r\n"));
    // An empty list still gives the header record.
    QCOMPARE(ListCsv({}), QByteArray("time,symbology,text\r\n"));
  }
};

QTEST_GUILESS_MAIN(ListCsvTest)
#include "ListCsv_test.moc"
