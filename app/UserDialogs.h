#pragma once

#include <QString>

class QWidget;

namespace quillon::app {

// The window's modal dialogs, behind an interface so that tests can answer them.
class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;
  // Shows text and returns when the user has closed the box.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The file the user chose to open, or an empty string when the user cancelled.
  virtual QString OpenFileName(QWidget* parent) = 0;
};

// The real modal message box and file-open dialog.
class TModalDialogs : public IUserDialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  QString OpenFileName(QWidget* parent) override;
};

}  // namespace quillon::app
