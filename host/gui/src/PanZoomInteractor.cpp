#include <vornis/PanZoomInteractor.h>

#include <vornis/FactoryInterface.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/PluginLister.h>
#include <QIconEngine>
#include <QPainter>

namespace vornis {
namespace {

// A magnifying glass, drawn rather than shipped as a file, and drawn on
// demand: the interactor is created while the library loads, before any
// application object, when no pixmap can be made yet.
class MagnifierIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 32.0, rect.height() / 32.0);
    painter->setPen(QPen(QColor(40, 70, 120), 3));
    painter->drawEllipse(QRectF(4, 4, 17, 17));
    painter->setPen(QPen(QColor(40, 70, 120), 5, Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(QPointF(19, 19), QPointF(28, 28));
    painter->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return image;
  }
  QIconEngine* clone() const override { return new MagnifierIconEngine(); }
};

class PanZoomInteractorFactory : public FactoryInterface {
 public:
  PanZoomInteractorFactory() { PluginLister::registerPlugin(this); }
  Plugin* createPluginObject(PluginContext*) override { return new PanZoomInteractor(); }
};

// Registered while vornis-gui loads, before any plugin library: the host's
// name cannot be taken by a plugin.
PanZoomInteractorFactory factory;

}  // namespace

PanZoomInteractor::PanZoomInteractor()
    : GLInteractorComposite(QIcon(new MagnifierIconEngine()), "Pan and zoom") {}

void PanZoomInteractor::construct() {
  push_back(new MousePanNZoomNavigator());
}

}  // namespace vornis
