// What the user does with the list's entries and with files: copy, open a web link, delete,
// clear, save as CSV, and drop image files on the window.
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "EntryList.h"
#include "ListCsv.h"

using quillon::app::EntriesOf;
using quillon::app::ListCsv;
using quillon::app::NewEntryItem;
using quillon::app::TListEntry;
using quillon::app::test::TSymbol;
using quillon::app::test::TTestFiles;
using quillon::app::test::TWindow;

namespace {

// Lists texts as entries read now, the first on top, and makes the first current.
void List(TWindow& w, const QStringList& texts) {
  for (const QString& text : texts)
    w.form->Barcodes()->addItem(
        NewEntryItem({text, "QR_CODE", "Error correction: M", QDateTime::currentDateTime()}));
  w.form->Barcodes()->setCurrentRow(0);
}

// Drops mime on the window as a drag from another program would: enter, then drop.
bool Drop(QWidget* target, QMimeData& mime) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

QMimeData* FilesMime(const QStringList& files) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  mime->setUrls(urls);
  return mime;
}

}  // namespace

class EntryActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { files_.Create(); }

  // Ctrl+C in the list and the context menu's Copy put exactly the current text on the
  // clipboard; without a current entry there is nothing to copy.
  void copy() {
    TWindow w({files_.BlankFrames()});
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    QVERIFY(!w.form->CopyAction()->isEnabled());
    const QString text = QString::fromUtf8(" two\nlines, caf\u00e9 \U0001F600\t");
    List(w, {text, "other"});
    QVERIFY(w.form->CopyAction()->isEnabled());
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.form->Barcodes()->setFocus();
    QTest::keySequence(w.form->Barcodes(), QKeySequence::Copy);
    QCOMPARE(clipboard->text(), text);

    clipboard->setText("before");
    QVERIFY(w.form->Barcodes()->actions().contains(w.form->CopyAction()));
    QCOMPARE(w.form->Barcodes()->contextMenuPolicy(), Qt::ActionsContextMenu);
    w.form->CopyAction()->trigger();
    QCOMPARE(clipboard->text(), text);
  }

  void openLink_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");  // empty: refused
    QTest::newRow("https") << "https://example.com/a?b=c#d" << "https://example.com/a?b=c#d";
    QTest::newRow("http, upper case") << "HTTP://EXAMPLE.COM/x" << "http://example.com/x";
    QTest::newRow("surrounding space") << "  https://example.org/\n" << "https://example.org/";
    const QString longPath = "https://example.net/" + QString(300, 'p') + "?q=" + QString(50, 'v');
    QTest::newRow("long address") << longPath << longPath;
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("custom scheme") << "myapp://open?id=1" << "";
    QTest::newRow("ftp") << "ftp://example.com/f" << "";
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << "";
    QTest::newRow("no host") << "http:/path" << "";
    QTest::newRow("space inside") << "https://exa mple.com/" << "";
    QTest::newRow("address among words") << "see https://example.com" << "";
    QTest::newRow("second line") << "https://example.com/\nfile:///etc/passwd" << "";
    QTest::newRow("relative") << "example.com" << "";
  }
  // Only http and https addresses may be opened, and only after the user has seen the whole
  // address and said yes.
  void openLink() {
    QFETCH(QString, text);
    QFETCH(QString, address);
    TWindow w({files_.BlankFrames()});
    List(w, {text});
    QAction* open = w.form->OpenLinkAction();
    QVERIFY(w.form->Barcodes()->actions().contains(open));
    if (address.isEmpty()) {
      QVERIFY(!open->isEnabled());
      open->trigger();
      w.dialogs.confirm = true;
      QVERIFY(w.dialogs.questions.isEmpty());
      QVERIFY(w.dialogs.opened.isEmpty());
      return;
    }
    QVERIFY(open->isEnabled());
    open->trigger();  // the user says no
    QCOMPARE(w.dialogs.questions.size(), 1);
    QVERIFY2(w.dialogs.questions[0].contains(address), qPrintable(w.dialogs.questions[0]));
    QVERIFY(w.dialogs.opened.isEmpty());
    w.dialogs.confirm = true;
    open->trigger();
    QCOMPARE(w.dialogs.questions.size(), 2);
    QCOMPARE(w.dialogs.opened, QList<QUrl>{QUrl(address)});
  }

  // Delete takes the current entry away (Delete key or menu); Clear empties the list.
  void deleteAndClear() {
    TWindow w({files_.BlankFrames()});
    QVERIFY(!w.form->DeleteAction()->isEnabled() && !w.form->ClearAction()->isEnabled());
    List(w, {"a", "b", "c"});
    w.form->Barcodes()->setCurrentRow(1);
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.form->Barcodes()->setFocus();
    QTest::keyClick(w.form->Barcodes(), Qt::Key_Delete);
    QCOMPARE(w.Listed(), (QStringList{"a", "c"}));
    w.form->DeleteAction()->trigger();
    QCOMPARE(w.Listed().size(), 1);
    QVERIFY(w.form->ClearAction()->isEnabled());
    w.form->ClearAction()->trigger();
    QVERIFY(w.Listed().isEmpty());
    QVERIFY(!w.form->CopyAction()->isEnabled() && !w.form->ClearAction()->isEnabled());
    QVERIFY(!w.form->SaveListAction()->isEnabled());
  }

  // Dropped files are loaded one after the other as "Load Test" loads them: a text file gets
  // the same message, each image is decoded and its text listed, the last dropped on top.
  void dropFiles() {
    TWindow w({files_.BlankFrames()});
    w.LoadTest(files_.TextFile());
    const QStringList loadMessages = w.dialogs.messages;
    QCOMPARE(loadMessages.size(), 1);
    w.dialogs.messages.clear();

    std::unique_ptr<QMimeData> web(new QMimeData);
    web->setUrls({QUrl("https://example.com/a.png")});
    QVERIFY(!Drop(w.form.get(), *web));
    std::unique_ptr<QMimeData> mime(FilesMime({files_.TextFile(), files_.SymbolFile(TSymbol::QrCode),
                                               files_.SymbolFile(TSymbol::Code128)}));
    QVERIFY(Drop(w.form.get(), *mime));
    const QString scanned = "SCANNED: " + TTestFiles::SymbolText();
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.messages, (QStringList{loadMessages[0], scanned, scanned}),
                              15000);
    const auto entries = EntriesOf(*w.form->Barcodes());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].symbology, QStringLiteral("CODE_128"));
    QCOMPARE(entries[1].symbology, QStringLiteral("QR_CODE"));
    QCOMPARE(w.form->Preview().size(), QImage(files_.SymbolFile(TSymbol::Code128)).size());
  }

  // File > Save List writes the list as CSV where the user chose; a cancelled dialog writes
  // nothing and a file that cannot be written is reported.
  void saveList() {
    TWindow w({files_.BlankFrames()});
    List(w, {"plain", "a, \"quoted\"\nline"});
    QTemporaryDir dir;
    w.dialogs.fileToSave = dir.filePath("list.csv");
    QVERIFY(w.form->SaveListAction()->isEnabled());
    w.form->SaveListAction()->trigger();
    QFile saved(w.dialogs.fileToSave);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), ListCsv(EntriesOf(*w.form->Barcodes())));
    QVERIFY(w.dialogs.messages.isEmpty());

    w.dialogs.fileToSave.clear();
    w.form->SaveListAction()->trigger();
    QVERIFY(w.dialogs.messages.isEmpty());

    w.dialogs.fileToSave = dir.filePath("missing/list.csv");
    w.form->SaveListAction()->trigger();
    QCOMPARE(w.dialogs.messages.size(), 1);
    QVERIFY2(w.dialogs.messages[0].startsWith("Cannot save the list to " + w.dialogs.fileToSave),
             qPrintable(w.dialogs.messages[0]));
    QVERIFY(!QFile::exists(w.dialogs.fileToSave));
  }

 private:
  TTestFiles files_;
};

QTEST_MAIN(EntryActionsTest)
#include "EntryActions_test.moc"
