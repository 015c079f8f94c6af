#pragma once
#include <QLabel>
#include <QString>

namespace vornis {

/// A one-line label that shows as much of its text as its width allows,
/// eliding the rest where its mode says ("…" in the middle keeps both
/// ends of a path). The text is elided again at every resize, so that a
/// label given room later (a neighbour emptied, the window widened) shows
/// it whole. Its size hint is the whole text; it can shrink to a few
/// characters when its row has less room. text() is what is shown.
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

  /// Shows text, elided to the label's width. O(length of text).
  void setFullText(const QString& text);
  const QString& fullText() const { return whole; }
  /// Up to this width the text is kept whole before its row's other
  /// labels give way (its minimum size); 0 by default.
  void setKeptWidth(int pixels);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  Qt::TextElideMode mode;
  QString whole;
  int kept = 0;
};

}  // namespace vornis
