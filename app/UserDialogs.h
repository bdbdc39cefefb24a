#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace quillon::app {

// The window's modal dialogs and its one way out to another program, behind an interface so
// that tests can answer them.
class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;
  // Shows text and returns when the user has closed the box.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The file the user chose to open, or an empty string when the user cancelled.
  virtual QString OpenFileName(QWidget* parent) = 0;
  // The file the user chose to save to (CSV), or an empty string when the user cancelled.
  virtual QString SaveFileName(QWidget* parent) = 0;
  // Asks question with Yes and No; true for Yes.
  virtual bool Confirm(QWidget* parent, const QString& question) = 0;
  // Hands a web address the user confirmed to the desktop's browser.
  virtual void OpenInBrowser(const QUrl& url) = 0;
};

// The real modal message box, file dialogs and the desktop's browser.
class TModalDialogs : public IUserDialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  QString OpenFileName(QWidget* parent) override;
  QString SaveFileName(QWidget* parent) override;
  bool Confirm(QWidget* parent, const QString& question) override;
  void OpenInBrowser(const QUrl& url) override;
};

}  // namespace quillon::app
