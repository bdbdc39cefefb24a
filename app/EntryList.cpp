/*
 * Keeps a decoded entry in a list widget item and paints it as one or two lines. The text is the
 * item's own text; the other fields sit in custom roles, which NewEntryItem writes and EntryOf
 * reads back. The delegate takes the symbology from its role both when measuring and when
 * painting, and the two steps must agree on fonts, padding and the first-line rule or the row will
 * not fit what is drawn.
 */
#include "EntryList.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpression>

namespace quillon::app {
namespace {

constexpr int kSymbologyRole = Qt::UserRole + 1;
constexpr int kDetailsRole = Qt::UserRole + 2;
constexpr int kTimeRole = Qt::UserRole + 3;
constexpr int kPadding = 3;

QFont SymbologyFont(const QFont& textFont) {
  QFont font = textFont;
  // A font sized in pixels reports a point size of -1, so a fixed 8 points is used then; a 10
  // point text font also gives 8.
  font.setPointSizeF(textFont.pointSizeF() > 0 ? textFont.pointSizeF() * 0.8 : 8);
  return font;
}

// A text of several lines shows its first, marked as cut short.
QString FirstLine(const QString& text) {
  static const QRegularExpression kLineBreak(QStringLiteral("[\r\n]"));
  // Cutting at whichever of CR and LF comes first turns "a\r\nb" into "a" and the ellipsis, with
  // no stray CR.
  const qsizetype end = text.indexOf(kLineBreak);
  return end < 0 ? text : text.left(end) + QStringLiteral(" \u2026");
}

}  // namespace

QListWidgetItem* NewEntryItem(const TListEntry& entry) {
  auto* item = new QListWidgetItem(entry.text);
  item->setData(kSymbologyRole, entry.symbology);
  item->setData(kDetailsRole, entry.details);
  item->setData(kTimeRole, entry.time);
  QStringList tip{entry.symbology};
  if (!entry.details.isEmpty()) tip << entry.details;
  tip << QStringLiteral("Read at ") + entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  item->setToolTip(tip.join('\n'));
  return item;
}

TListEntry EntryOf(const QListWidgetItem& item) {
  // A role that was never set converts to an empty string or an invalid QDateTime, so a plain item
  // reads back without a special case.
  return TListEntry{item.text(), item.data(kSymbologyRole).toString(),
                    item.data(kDetailsRole).toString(), item.data(kTimeRole).toDateTime()};
}

QList<TListEntry> EntriesOf(const QListWidget& list) {
  QList<TListEntry> entries;
  for (int i = 0; i < list.count(); ++i) entries << EntryOf(*list.item(i));
  return entries;
}

void TEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString text = FirstLine(opt.text);
  const QString symbology = index.data(kSymbologyRole).toString();
  // With its text emptied, the style draws just the row's background and selection; the text
  // follows below in two sizes. It must be read out of opt before this.
  opt.text.clear();
  QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette::ColorRole ink = selected ? QPalette::HighlightedText : QPalette::Text;
  const QRect area = opt.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const QFontMetrics textMetrics(opt.font);
  painter->save();
  painter->setFont(opt.font);
  painter->setPen(opt.palette.color(QPalette::Active, ink));
  painter->drawText(QRect(area.left(), area.top(), area.width(), textMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    textMetrics.elidedText(text, Qt::ElideRight, area.width()));
  if (!symbology.isEmpty()) {
    const QFont small = SymbologyFont(opt.font);
    painter->setFont(small);
    QColor dim = opt.palette.color(QPalette::Active, ink);
    dim.setAlphaF(selected ? 0.85f : 0.6f);
    painter->setPen(dim);
    painter->drawText(QRect(area.left(), area.top() + textMetrics.height(), area.width(),
                            area.height() - textMetrics.height()),
                      Qt::AlignLeft | Qt::AlignTop, symbology);
  }
  painter->restore();
}

QSize TEntryDelegate::sizeHint(const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // Line heights of 16 for the text and 13 for the symbology give 16 + 6 = 22 pixels, or 22 + 13 +
  // 1 = 36 with a symbology.
  int height = QFontMetrics(opt.font).height() + 2 * kPadding;
  if (!index.data(kSymbologyRole).toString().isEmpty())
    height += QFontMetrics(SymbologyFont(opt.font)).height() + 1;
  return QSize(QFontMetrics(opt.font).horizontalAdvance(FirstLine(opt.text)) + 2 * kPadding,
               height);
}

}  // namespace quillon::app
