#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

class QListWidget;
class QListWidgetItem;

namespace quillon::app {

// An entry of the window's list: the decoded text (the item's own text), with the
// symbology, the metadata lines and the time it was read kept in the item's data.
struct TListEntry {
  QString text;
  QString symbology;
  QString details;
  QDateTime time;
};

// A list item showing entry, its tooltip giving the symbology, the metadata and the time.
QListWidgetItem* NewEntryItem(const TListEntry& entry);
// The entry an item holds; an item added as plain text has no symbology and no time.
TListEntry EntryOf(const QListWidgetItem& item);
// Every entry of the list, top first.
QList<TListEntry> EntriesOf(const QListWidget& list);

// Draws each entry's text on one line with its symbology in smaller type below it.
class TEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quillon::app
