#include "ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

namespace vornis {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode(mode) {
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString& text) {
  if (text == whole && !text.isEmpty()) return;
  whole = text;
  updateGeometry();  // the size hint follows the text
  elide();
}

void ElidedLabel::setKeptWidth(int pixels) {
  kept = std::max(0, pixels);
  updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
  // A few pixels more than the advance: elidedText measures a little wider.
  return QSize(metrics.horizontalAdvance(whole) + margins + 6, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const {
  // Room for a few characters and the ellipsis: the row decides the rest.
  const int few = std::max(kept, fontMetrics().horizontalAdvance(QStringLiteral("Mm\u2026")));
  return QSize(std::min(few, sizeHint().width()), QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() {
  const int room = contentsRect().width() - 2 * margin();
  const QString shown = fontMetrics().elidedText(whole, mode, std::max(room, 0));
  if (shown != text()) setText(shown);
}

}  // namespace vornis
