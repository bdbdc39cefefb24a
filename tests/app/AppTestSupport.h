#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "UserDialogs.h"
#include "uMain.h"

namespace quillon::app::test {

// Answers the window's dialogs without showing anything: records every message, question and
// address handed to the browser, answers questions with confirm, and opens (or saves to) the
// file set beforehand (an empty name is a cancelled dialog). With holdMs set, a message stays
// "open" that long, or until closeWhen says so, running a nested event loop as a modal box does.
class TFakeDialogs : public IUserDialogs {
 public:
  void ShowMessage(QWidget*, const QString& text) override;
  QString OpenFileName(QWidget*) override {
    ++openDialogs;
    return fileToOpen;
  }
  QString SaveFileName(QWidget*) override { return fileToSave; }
  bool Confirm(QWidget*, const QString& question) override {
    questions << question;
    return confirm;
  }
  void OpenInBrowser(const QUrl& url) override { opened << url; }

  QStringList messages;
  QString fileToOpen;
  int openDialogs = 0;
  QString fileToSave;
  QStringList questions;
  bool confirm = false;
  QList<QUrl> opened;
  int holdMs = 0;
  std::function<void()> onOpen;   // called as a held message opens
  std::function<void()> onClose;  // and as it closes
  std::function<bool()> closeWhen;  // closes a held message early once true
};

// Hands the window's dialogs on to ones the test owns, so they can be read after the window
// is gone.
class TDialogsProxy : public IUserDialogs {
 public:
  explicit TDialogsProxy(IUserDialogs& target) : target_(target) {}
  void ShowMessage(QWidget* parent, const QString& text) override {
    target_.ShowMessage(parent, text);
  }
  QString OpenFileName(QWidget* parent) override { return target_.OpenFileName(parent); }
  QString SaveFileName(QWidget* parent) override { return target_.SaveFileName(parent); }
  bool Confirm(QWidget* parent, const QString& question) override {
    return target_.Confirm(parent, question);
  }
  void OpenInBrowser(const QUrl& url) override { target_.OpenInBrowser(url); }

 private:
  IUserDialogs& target_;
};

// A window over a replay of paths, shown at its design size, its dialogs answered by a fake.
struct TWindow {
  explicit TWindow(const QStringList& paths, double fps = 30);
  // Lets outcomes still waiting for the main thread through before the window goes.
  ~TWindow();
  QStringList Listed() const;  // newest first
  void ClickCamera();
  // Clicks "Load Test" with the file dialog answering file.
  void LoadTest(const QString& file);

  TFakeDialogs dialogs;
  std::unique_ptr<TMainForm> form;
};

enum class TSymbol { QrCode, Code128 };

// The files the window's tests replay and load, made once per test program in a temporary
// folder: 640 x 480 frames (blank, with a symbol of SymbolText() from an independent encoder,
// and with the QR symbol turned), the symbol images themselves, an empty folder and a text
// file.
class TTestFiles {
 public:
  // Fails the running test when a file cannot be made.
  void Create();
  static QString SymbolText() { return QStringLiteral("Quillon window test"); }
  QString BlankFrames() const { return dir_.filePath("blank"); }
  QString SymbolFrames(TSymbol symbol) const { return dir_.filePath(Name(symbol)); }
  QString TurnedFrames() const { return dir_.filePath("turned"); }
  // The corners of the turned QR symbol (its modules, not its quiet zone) in its frame.
  QPolygonF TurnedCorners() const { return turnedCorners_; }
  static constexpr double kTurnDegrees = 30;
  QString EmptyFolder() const { return dir_.filePath("empty"); }
  QString SymbolFile(TSymbol symbol) const { return dir_.filePath(Name(symbol) + ".png"); }
  QString TextFile() const { return dir_.filePath("notes.txt"); }
  QString Missing() const { return dir_.filePath("missing.png"); }

 private:
  static QString Name(TSymbol symbol);
  QTemporaryDir dir_;
  QPolygonF turnedCorners_;
};

}  // namespace quillon::app::test
