#include <atomic>
#include <mutex>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "ReplaySource.h"

using quillon::app::TReplaySource;

namespace {

void WriteSolid(const QString& file, QRgb colour, QSize size = QSize(8, 6)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QVERIFY(image.save(file));
}

}  // namespace

class ReplaySourceTest : public QObject {
  Q_OBJECT

 private slots:
  // A folder replays its image files in name order, looped; other files are left out.
  void loopsFolderInNameOrder() {
    QTemporaryDir dir;
    WriteSolid(dir.filePath("b.png"), qRgb(0, 255, 0), QSize(10, 7));
    WriteSolid(dir.filePath("a.png"), qRgb(255, 0, 0), QSize(10, 7));
    WriteSolid(dir.filePath("c.bmp"), qRgb(0, 0, 255), QSize(10, 7));
    QFile notes(dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not an image");
    notes.close();

    TReplaySource replay({dir.path()}, 200);
    const auto setting = replay.CaptureSetting();
    QCOMPARE(setting.width, 10);
    QCOMPARE(setting.height, 7);
    QCOMPARE(setting.frameRate, 200.0);

    std::mutex mutex;
    QList<QRgb> seen;
    replay.SetFrameHandler([&] {
      const QRgb pixel = replay.NewestFrame().pixel(0, 0);
      std::lock_guard lock(mutex);
      seen << (pixel & 0xffffff);
    });
    replay.SetActive(true);
    QVERIFY(replay.Active());
    QTRY_VERIFY([&] { std::lock_guard lock(mutex); return seen.size() >= 7; }());
    replay.SetActive(false);
    QVERIFY(!replay.Active());
    const QList<QRgb> order{0xff0000, 0x00ff00, 0x0000ff};
    std::lock_guard lock(mutex);
    for (int i = 0; i < seen.size(); ++i) QCOMPARE(seen[i], order[i % 3]);
    QCOMPARE(replay.FramesAnnounced(), seen.size());
  }

  // Files given one by one replay in the given order; a missing file, and one that breaks off
  // after a sound header, are skipped.
  void filesInGivenOrder() {
    QTemporaryDir dir;
    WriteSolid(dir.filePath("z.png"), qRgb(1, 2, 3));
    WriteSolid(dir.filePath("y.png"), qRgb(4, 5, 6));
    QFile whole(dir.filePath("y.png"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile truncated(dir.filePath("truncated.png"));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    truncated.write(whole.read(40));
    truncated.close();
    TReplaySource replay({dir.filePath("z.png"), dir.filePath("missing.png"),
                          dir.filePath("truncated.png"), dir.filePath("y.png")},
                         200);
    std::mutex mutex;
    QList<QRgb> seen;
    replay.SetFrameHandler([&] {
      std::lock_guard lock(mutex);
      seen << (replay.NewestFrame().pixel(0, 0) & 0xffffff);
    });
    replay.SetActive(true);
    QTRY_VERIFY([&] { std::lock_guard lock(mutex); return seen.size() >= 3; }());
    replay.SetActive(false);
    QCOMPARE(seen.mid(0, 3), (QList<QRgb>{0x010203, 0x040506, 0x010203}));
  }

  void nothingToReplay_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty folder") << false << "No image files to replay";
    QTest::newRow("no readable image") << true << "No image to replay could be read";
  }
  void nothingToReplay() {
    QFETCH(bool, withFile);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (withFile) {
      QFile broken(dir.filePath("broken.png"));
      QVERIFY(broken.open(QIODevice::WriteOnly));
      broken.write("PNG? no.");
    }
    // A folder's files that are no image are left out; one named on its own is refused.
    TReplaySource replay({withFile ? dir.filePath("broken.png") : dir.path()}, 30);
    replay.SetActive(true);
    QVERIFY(!replay.Active());
    QVERIFY2(replay.LastError().startsWith(reason), qPrintable(replay.LastError()));
  }

  // A handler that holds a frame beyond its period makes the replay drop the frames it missed,
  // not burst them afterwards.
  void dropsMissedFrames() {
    QTemporaryDir dir;
    WriteSolid(dir.filePath("a.png"), qRgb(9, 9, 9));
    TReplaySource replay({dir.path()}, 20);
    std::mutex mutex;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    replay.SetFrameHandler([&] {
      bool first;
      {
        std::lock_guard lock(mutex);
        times << clock.elapsed();
        first = times.size() == 1;
      }
      if (first) QThread::msleep(500);
    });
    replay.SetActive(true);
    QTRY_VERIFY([&] { std::lock_guard lock(mutex); return times.size() >= 6; }());
    replay.SetActive(false);
    std::lock_guard lock(mutex);
    // Frames 2 to 6 at the replay's pace (50 ms), not at once.
    QVERIFY2(times[5] - times[1] >= 150, qPrintable(QString::number(times[5] - times[1])));
  }
};

QTEST_GUILESS_MAIN(ReplaySourceTest)
#include "ReplaySource_test.moc"
