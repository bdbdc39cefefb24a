// quillon-reader: the desktop barcode reader window, on the computer's camera or on a replay
// of image files.
#include <chrono>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "QtCameraSource.h"
#include "ReplaySource.h"
#include "quillon/Version.h"
#include "uMain.h"

namespace {

using quillon::app::TMainForm;

// The longest time the main thread's event loop went without serving a 1 ms timer.
class TStallMeter {
 public:
  TStallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // restart returns the milliseconds since the previous tick and begins the next gap: ticks at
      // 1, 2 and 42 ms leave 40 as the worst.
      worst_ = std::max(worst_, clock_.restart());
    });
    // The clock has to run before the first tick, because restart needs a started timer.
    clock_.start();
    timer_.start(1);
  }
  // A gap counts once the tick that ends it has been served, so a stall still going on is not in
  // the result.
  qint64 WorstMs() const { return worst_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 worst_ = 0;
};

// Grabs the window to file once `entries` decoded texts are listed (or when waiting is over)
// and quits: exit code 0 with them listed, 2 without.
void ScreenshotWhenDecoded(TMainForm& form, const QString& file, int entries, int timeoutMs) {
  auto* poll = new QTimer(&form);
  // Not a QObject, so the form cannot own it as it owns poll; the handler deletes it when waiting
  // ends.
  auto* waited = new QElapsedTimer;
  waited->start();
  QObject::connect(poll, &QTimer::timeout, &form, [&form, file, entries, timeoutMs, poll, waited] {
    const bool listed = form.Barcodes()->count() >= entries;
    if (!listed && waited->elapsed() < timeoutMs) return;
    // Polling stops before waited is deleted, so no later tick can read it.
    poll->stop();
    delete waited;
    // A moment for the preview to show the frame the text came from.
    QTimer::singleShot(300, &form, [&form, file, listed] {
      const bool saved = form.grab().save(file);
      if (!saved) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      // The exit code is 2 as well when the texts were listed but the picture could not be
      // written. listed was settled before the pause, so a text that arrives during it does not
      // change the code.
      QCoreApplication::exit(saved && listed ? 0 : 2);
    });
  });
  poll->start(100);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quillon-reader"));
  QApplication::setApplicationVersion(QString::fromLatin1(quillon::Version()));
  // Desktops take the window's icon and name from quillon-reader.desktop.
  QGuiApplication::setDesktopFileName(QStringLiteral("quillon-reader"));
  // Portrait restriction is a phone's notion; a desktop window has no orientation to lock.

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Quillon barcode reader window."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("files"),
                               QStringLiteral("Image files to read, as if dropped on the window."),
                               QStringLiteral("[files...]"));
  const QCommandLineOption replay(
      QStringLiteral("replay"),
      QStringLiteral("Use image files (a file or a folder; repeatable) as the camera."),
      QStringLiteral("path"));
  const QCommandLineOption fps(QStringLiteral("fps"),
                               QStringLiteral("Frame rate of the replay (default 30)."),
                               QStringLiteral("rate"), QStringLiteral("30"));
  const QCommandLineOption start(QStringLiteral("start"),
                                 QStringLiteral("Start the camera at once."));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Start the camera, save a picture of the window once a code is decoded, "
                     "and quit."),
      QStringLiteral("png"));
  const QCommandLineOption listed(
      QStringLiteral("listed"),
      QStringLiteral("With --screenshot: wait until this many texts are listed (default 1)."),
      QStringLiteral("count"), QStringLiteral("1"));
  const QCommandLineOption measure(
      QStringLiteral("measure"),
      QStringLiteral("Start the camera, run for the given time, print frame counts and the "
                     "main thread's worst stall, and quit."),
      QStringLiteral("seconds"));
  parser.addOptions({replay, fps, start, screenshot, listed, measure});
  // Ends the program itself for --help, --version and options it does not know.
  parser.process(app);

  bool rateOk = false;
  const double rate = parser.value(fps).toDouble(&rateOk);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. Without
  // --fps the default of 30 goes through the same check.
  if (!rateOk || !(rate > 0 && rate <= 1000)) {
    std::fprintf(stderr, "--fps needs a rate above 0 and at most 1000\n");
    return 1;
  }
  // A second, non-owning pointer for the frame count that --measure prints. The form owns the
  // source after the move below, so this is valid while the form lives; it stays null with a real
  // camera.
  quillon::app::TReplaySource* replaySource = nullptr;
  std::unique_ptr<quillon::app::ICameraSource> camera;
  if (parser.isSet(replay)) {
    auto source = std::make_unique<quillon::app::TReplaySource>(parser.values(replay), rate);
    replaySource = source.get();
    camera = std::move(source);
  } else {
    camera = std::make_unique<quillon::app::TQtCameraSource>();
  }

  TMainForm form(std::move(camera), std::make_unique<quillon::app::TModalDialogs>());
  form.show();
  // Queued so that the files are loaded once the event loop runs; a load error opens a modal box,
  // which would otherwise hold up the rest of the setup here.
  if (!parser.positionalArguments().isEmpty())
    QTimer::singleShot(0, &form, [&form, files = parser.positionalArguments()] {
      form.OpenFiles(files);
    });

  // stalls and ran outlive the timer's handler, which captures them by reference: both are locals
  // of main and last until exec has returned.
  std::unique_ptr<TStallMeter> stalls;
  QElapsedTimer ran;
  if (parser.isSet(measure)) {
    bool ok = false;
    const double seconds = parser.value(measure).toDouble(&ok);
    if (!ok || !(seconds > 0)) {
      std::fprintf(stderr, "--measure needs a time in seconds above 0\n");
      return 1;
    }
    stalls = std::make_unique<TStallMeter>();
    ran.start();
    // The fraction of a millisecond is cut off: 2.5 becomes 2500 ms, while 0.0004 becomes 0 and
    // ends the run as soon as the event loop starts.
    QTimer::singleShot(std::chrono::milliseconds(static_cast<long>(seconds * 1000)),
                       Qt::PreciseTimer, &form,
                       [&] {
                         // The camera is stopped before the elapsed time is read, so the time
                         // printed includes the stopping and can exceed the time asked for.
                         form.SetCameraActive(false);
                         // Frames announced are printed as -1 without a replay, since the count
                         // comes from the replay source.
                         std::printf("in %.1f s: frames announced %ld, shown %ld, "
                                     "scanned %ld; worst main-thread stall %lld ms\n",
                                     ran.elapsed() / 1000.0,
                                     replaySource ? replaySource->FramesAnnounced() : -1L,
                                     form.FramesShown(), form.FramesScanned(),
                                     static_cast<long long>(stalls->WorstMs()));
                         std::fflush(stdout);
                         QCoreApplication::exit(0);
                       });
  }
  if (parser.isSet(screenshot)) {
    bool ok = false;
    const int entries = parser.value(listed).toInt(&ok);
    if (!ok || entries < 1) {
      std::fprintf(stderr, "--listed needs a count of at least 1\n");
      return 1;
    }
    // After 20 seconds without enough texts the picture is still taken, and the program exits with
    // 2.
    ScreenshotWhenDecoded(form, parser.value(screenshot), entries, 20000);
  }
  // One click however many of these options are given, because the button toggles and a second
  // click would stop the camera again. Going through the button also runs the camera's setup and
  // clears the list, which SetCameraActive alone does not do.
  if (parser.isSet(start) || parser.isSet(screenshot) || parser.isSet(measure))
    QTimer::singleShot(0, &form, [&form] { form.CameraButton()->click(); });
  // Returns the code given to exit by the screenshot or measure handler, or 0 when the user closes
  // the window.
  return app.exec();
}
