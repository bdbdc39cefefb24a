#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

class QObject;

namespace quillon::app {

// Runs procedures on a context object's thread for other threads, each caller waiting until
// its procedure has run. Closing the gate releases every waiting caller and drops the calls
// that have not started, so the context's thread can stop the threads that wait on it.
class TMainThreadGate {
 public:
  explicit TMainThreadGate(QObject* context) : context_(context) {}

  // Runs fn on the context's thread (at once when called there) and waits for it. False when
  // the gate is closed, or closes before fn starts; fn then never runs.
  bool RunAndWait(std::function<void()> fn);

  void Open();
  void Close();

 private:
  QObject* const context_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
};

}  // namespace quillon::app
