/*
 * Passes a procedure to another thread as a queued event while the caller blocks on a condition
 * variable. The mutex guards the open flag and each call's state, so the queued lambda and the
 * caller agree on whether a call runs or is dropped.
 */
#include "MainThreadCall.h"

#include <memory>

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace quillon::app {
namespace {

enum class TCallState { Waiting, Running, Done, Dropped };

}  // namespace

bool TMainThreadGate::RunAndWait(std::function<void()> fn) {
  if (QThread::currentThread() == context_->thread()) {
    {
      std::lock_guard lock(mutex_);
      if (!open_) return false;
    }
    fn();
    return true;
  }
  // Shared, because the queued lambda may run after a released caller has returned.
  auto state = std::make_shared<TCallState>(TCallState::Waiting);
  std::unique_lock lock(mutex_);
  if (!open_) return false;
  QMetaObject::invokeMethod(
      context_,
      [this, state, fn = std::move(fn)] {
        {
          std::lock_guard inner(mutex_);
          if (*state == TCallState::Dropped) return;
          *state = TCallState::Running;
        }
        // Runs unlocked, so fn may itself use the gate.
        fn();
        {
          std::lock_guard inner(mutex_);
          *state = TCallState::Done;
        }
        changed_.notify_all();
      },
      Qt::QueuedConnection);
  changed_.wait(lock, [&] {
    // Closing releases a caller whose call is still Waiting; once it is Running the caller stays
    // until Done, as fn may refer to its locals.
    return *state == TCallState::Done || (*state == TCallState::Waiting && !open_);
  });
  if (*state == TCallState::Done) return true;
  *state = TCallState::Dropped;
  return false;
}

void TMainThreadGate::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
}

void TMainThreadGate::Close() {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  changed_.notify_all();
}

}  // namespace quillon::app
