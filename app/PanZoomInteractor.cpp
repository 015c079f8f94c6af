/*
 * Builds an interactor whose icon is painted in code when it is constructed, while its one
 * component, the mouse navigator, is added only when construct() runs.
 */
#include "PanZoomInteractor.h"

#include <vornis/MousePanNZoomNavigator.h>
#include <QPainter>
#include <QPixmap>

namespace vornis {
namespace {

// A magnifying glass, drawn rather than shipped as a file.
QIcon panZoomIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 70, 120), 3));
  painter.drawEllipse(QRectF(4, 4, 17, 17));
  painter.setPen(QPen(QColor(40, 70, 120), 5, Qt::SolidLine, Qt::RoundCap));
  // The handle starts just off the rim: the lens has its centre at (12.5, 12.5) and radius 8.5, so
  // it crosses the diagonal near (18.5, 18.5).
  painter.drawLine(QPointF(19, 19), QPointF(28, 28));
  return QIcon(pixmap);
}

}  // namespace

PanZoomInteractor::PanZoomInteractor() : GLInteractorComposite(panZoomIcon(), "Pan and zoom") {}

void PanZoomInteractor::construct() {
  push_back(new MousePanNZoomNavigator());
}

}  // namespace vornis
