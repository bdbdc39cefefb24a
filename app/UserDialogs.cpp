#include "UserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace quillon::app {

void TModalDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, parent != nullptr ? parent->windowTitle() : QString(), text);
}

QString TModalDialogs::OpenFileName(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent);
}

}  // namespace quillon::app
