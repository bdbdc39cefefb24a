/*
 * Carries out the window's requests with Qt's static calls; the message and file dialogs hold the
 * caller until the user is done, while the browser is only asked to open the address.
 */
#include "UserDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace quillon::app {
namespace {

// A null parent gives an empty title.
QString TitleOf(QWidget* parent) { return parent != nullptr ? parent->windowTitle() : QString(); }

}  // namespace

void TModalDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, TitleOf(parent), text);
}

QString TModalDialogs::OpenFileName(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent);
}

QString TModalDialogs::SaveFileName(QWidget* parent) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Save List"),
                                      QStringLiteral("barcodes.csv"),
                                      QStringLiteral("CSV files (*.csv);;All files (*)"));
}

// No is the default button, so pressing Enter at once gives false, as does closing the box.
bool TModalDialogs::Confirm(QWidget* parent, const QString& question) {
  return QMessageBox::question(parent, TitleOf(parent), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void TModalDialogs::OpenInBrowser(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace quillon::app
