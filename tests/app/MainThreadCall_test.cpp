#include <atomic>
#include <thread>

#include <QObject>
#include <QTest>
#include <QThread>

#include "MainThreadCall.h"

using quillon::app::TMainThreadGate;

class MainThreadGateTest : public QObject {
  Q_OBJECT

 private slots:
  // A call from another thread runs on the context's thread, and the caller waits for it.
  void runsOnContextThreadAndWaits() {
    QObject context;
    TMainThreadGate gate(&context);
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    bool result = false;
    std::thread caller([&] {
      result = gate.RunAndWait([&] { ranOnMain = QThread::currentThread() == context.thread(); });
      returned = true;
    });
    QThread::msleep(50);
    const bool early = returned;  // the main thread has not served events yet
    QTRY_VERIFY(returned);
    caller.join();
    QVERIFY(!early);
    QVERIFY(result);
    QVERIFY(ranOnMain);
  }

  // Closing releases a waiting caller at once, without serving events, and the call it left
  // behind never runs: the main thread can stop a camera whose frame waits for it.
  void closeReleasesWaiterAndDropsCall() {
    QObject context;
    TMainThreadGate gate(&context);
    std::atomic<bool> ran{false};
    std::atomic<bool> waiting{false};
    bool result = true;
    std::thread caller([&] {
      waiting = true;
      result = gate.RunAndWait([&] { ran = true; });
    });
    while (!waiting) QThread::yieldCurrentThread();
    QThread::msleep(20);
    gate.Close();
    caller.join();  // would hang if Close did not release it
    QVERIFY(!result);
    QTest::qWait(50);
    QVERIFY(!ran);
    // A closed gate refuses at once, from any thread; opened again it serves.
    QVERIFY(!gate.RunAndWait([&] { ran = true; }));
    gate.Open();
    QVERIFY(gate.RunAndWait([&] { ran = true; }));
    QVERIFY(ran);
  }
};

QTEST_GUILESS_MAIN(MainThreadGateTest)
#include "MainThreadCall_test.moc"
