#include <GL/gl.h>
#include <vornis/Camera.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/GlSimpleEntity.h>
#include <vornis/Interactor.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/Observable.h>
#include <vornis/SelectedEntity.h>
#include <vornis/internal/WindowMapping.h>
#include <QElapsedTimer>
#include <QGLFramebufferObject>
#include <cmath>

namespace vornis {

namespace {

QGLFormat widgetFormat() {
  QGLFormat format;
  format.setDoubleBuffer(true);
  format.setDepth(true);
  format.setStencil(true);
  format.setAlpha(true);
  format.setSampleBuffers(false);
  return format;
}

}  // namespace

GlMainWidget::GlMainWidget(QWidget* parent)
    : QGLWidget(widgetFormat(), parent),
      scene(std::make_unique<GlScene>()),
      navigationState(new NavigationState(this)) {
  // Painting is entirely ours: no background fill by Qt before paintGL.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoBufferSwap(true);
  setFocusPolicy(Qt::StrongFocus);
  scene->setViewport(0, 0, width(), height());
  // Labels are drawn at the end of each frame, over the interactor, and are
  // not part of the kept scene image.
  scene->getLabelBoard().setDeferred(true);
}

GlMainWidget::~GlMainWidget() {
  releaseImageTexture();
}

void GlMainWidget::releaseImageTexture() {
  if (!imageTexture || !isValid()) return;
  makeCurrent();
  GLuint t = imageTexture;
  glDeleteTextures(1, &t);
  imageTexture = 0;
  sceneImageValid = false;
}

void GlMainWidget::setInteractor(Interactor* interactor) {
  this->interactor = interactor;
}

bool GlMainWidget::repaintAfterRelease() {
  if (!Observable::observersHeld()) return false;
  if (!repaintPending) {
    repaintPending = true;
    QPointer<GlMainWidget> self(this);
    Observable::afterRelease([self] {
      if (!self) return;
      self->repaintPending = false;
      self->redraw();
    });
  }
  return true;
}

void GlMainWidget::draw(bool) {
  renderSceneNext = true;
  // The composites hear of changes made during a hold only at its release.
  if (repaintAfterRelease()) return;
  if (painting) {
    update();  // asked from inside a paint: the scene is rendered on the next one
    return;
  }
  updateGL();
}

void GlMainWidget::redraw() {
  if (repaintAfterRelease()) return;
  if (painting) {
    update();
    return;
  }
  updateGL();
}

void GlMainWidget::initializeGL() {
  sceneImageValid = false;
}

void GlMainWidget::resizeGL(int width, int height) {
  scene->setViewport(0, 0, width, height);
  sceneImageValid = false;
}

void GlMainWidget::syncViewport() {
  const qreal ratio = devicePixelRatioF();
  scene->getLabelBoard().setPixelRatio(ratio);
  const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
  if (scene->getViewport() != Viewport(0, 0, w, h)) {
    scene->setViewport(0, 0, w, h);
    sceneImageValid = false;
  }
}

void GlMainWidget::paintGL() {
  QElapsedTimer clock;
  clock.start();
  // A paint Qt asks for during a hold shows older state: repaint after it.
  repaintAfterRelease();
  syncViewport();
  const Viewport& viewport = scene->getViewport();
  const bool render = renderSceneNext || !sceneImageValid || imageWidth != viewport.width ||
                      imageHeight != viewport.height;
  renderSceneNext = false;
  renderFrame(viewport.width, viewport.height, render, true);
  Q_EMIT frameDrawn(clock.nsecsElapsed() / 1e6);
}

void GlMainWidget::renderFrame(int width, int height, bool renderSceneNow, bool keepImage) {
  painting = true;
  if (renderSceneNow) {
    renderScene(width, height);
    if (keepImage) keepSceneImage(width, height);
  } else {
    drawSceneImage(width, height);
  }
  // The interactor sees the same state after a scene pass and after a
  // redraw: the colour of the scene, empty depth and stencil buffers.
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  GlLabelBoard& labels = scene->getLabelBoard();
  labels.beginOverlay();
  drawInteractor();
  // The interactor's band (as it is after its draw), at the frame's scale.
  if (band > 0 && this->height() > 0)
    labels.reserve(0.f, 0.f, float(width), float(band) * float(height) / float(this->height()));
  drawForeground();
  labels.draw(scene->getViewport());
  painting = false;
}

void GlMainWidget::renderScene(int width, int height) {
  ++sceneRenders;
  glViewport(0, 0, width, height);
  scene->draw();
}

void GlMainWidget::keepSceneImage(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (!imageTexture) {
    GLuint t = 0;
    glGenTextures(1, &t);
    imageTexture = t;
    imageWidth = imageHeight = 0;
  }
  glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
  glBindTexture(GL_TEXTURE_2D, imageTexture);
  if (imageWidth != width || imageHeight != height) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    imageWidth = width;
    imageHeight = height;
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopAttrib();
  sceneImageValid = glGetError() == GL_NO_ERROR;
}

void GlMainWidget::drawSceneImage(int width, int height) {
  glViewport(0, 0, width, height);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, imageTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1.f, 1.f, 1.f, 1.f);
  glBegin(GL_QUADS);
  glTexCoord2f(0.f, 0.f);
  glVertex2f(-1.f, -1.f);
  glTexCoord2f(1.f, 0.f);
  glVertex2f(1.f, -1.f);
  glTexCoord2f(1.f, 1.f);
  glVertex2f(1.f, 1.f);
  glTexCoord2f(0.f, 1.f);
  glVertex2f(-1.f, 1.f);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopAttrib();
}

void GlMainWidget::drawInteractor() {
  Interactor* active = interactor.data();
  if (!active) return;
  // An interactor may leave GL state set (line smoothing, culling, widths):
  // it is restored afterwards, so that the next scene pass is drawn as any
  // other, even when the interactor throws.
  struct StateGuard {
    StateGuard() {
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    }
    ~StateGuard() {
      glPopClientAttrib();
      glPopAttrib();
    }
  } guard;
  active->compute(this);
  if (Interactor* still = interactor.data()) still->draw(this);
}

std::vector<BoundingBox> GlMainWidget::reservedAreas() const {
  if (!foreground || !foreground->isVisible()) return {};
  const BoundingBox drawn = foreground->getBoundingBox();
  if (!drawn.isValid()) return {};
  // Drawn in the viewport's (device) pixels; the widget's are what the
  // interactors lay out in.
  const float ratio = float(devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0);
  return {BoundingBox(Coord(drawn.min.x / ratio, drawn.min.y / ratio, 0),
                      Coord(drawn.max.x / ratio, drawn.max.y / ratio, 0))};
}

void GlMainWidget::drawForeground() {
  if (!foreground || !foreground->isVisible()) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  Camera camera2D(scene.get(), false);
  camera2D.initGl();
  foreground->draw(0, &camera2D);
  glPopAttrib();
}

bool GlMainWidget::pickNodesEdges(int x, int y, SelectedEntity& selectedEntity, GlLayer* layer,
                                  bool pickNodes, bool pickEdges) {
  syncViewport();
  GlLayer* target = layer ? layer : scene->getLayer(names::MAIN_LAYER);
  if (!target) return false;
  auto* composite = dynamic_cast<GlGraphComposite*>(target->findGlEntity(names::GRAPH_ENTITY));
  if (!composite) return false;
  const qreal ratio = devicePixelRatioF();
  return composite->pickNodesEdges(target->getCamera(), static_cast<int>(x * ratio),
                                   static_cast<int>(y * ratio), pickNodes, pickEdges,
                                   selectedEntity);
}

bool GlMainWidget::worldToWidget(const Coord& world, QPoint& widgetPoint, GlLayer* layer) {
  syncViewport();
  GlLayer* target = layer ? layer : scene->getLayer(names::MAIN_LAYER);
  if (!target) return false;
  // The mapping picking and frames use; picking tests the centre of device
  // pixel (column, row), row counted down from the viewport's top: the pixel
  // containing the point is the nearest.
  const WindowMapping mapping(target->getCamera());
  float windowX, windowY;
  mapping.toWindow(world, windowX, windowY);
  const Viewport& vp = mapping.getViewport();
  const double column = std::floor(double(windowX));
  const double row = std::floor(double(vp.y) + vp.height - double(windowY));
  const double ratio = devicePixelRatioF();
  const double x = std::floor(column / ratio), y = std::floor(row / ratio);
  constexpr double limit = 1e9;
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > limit || std::fabs(y) > limit)
    return false;
  widgetPoint = QPoint(static_cast<int>(x), static_cast<int>(y));
  return true;
}

QImage GlMainWidget::grabFrame() {
  syncViewport();
  const Viewport& viewport = scene->getViewport();
  return createPicture(viewport.width, viewport.height);
}

QImage GlMainWidget::createPicture(int width, int height) {
  if (width <= 0 || height <= 0 || painting) return QImage();
  makeCurrent();
  if (!isValid() || !context() || !QGLFramebufferObject::hasOpenGLFramebufferObjects())
    return QImage();
  QGLFramebufferObjectFormat format;
  format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
  // No alpha channel, like the window's own buffer: blending that reads or
  // writes the destination alpha then gives the colours the screen shows.
  format.setInternalTextureFormat(GL_RGB8);
  QGLFramebufferObject target(width, height, format);
  if (!target.isValid() || !target.bind()) return QImage();
  const Viewport saved = scene->getViewport();
  // The labels of the scene image the widget keeps are those of its own size.
  const GlLabelBoard savedLabels = scene->getLabelBoard();
  scene->setViewport(0, 0, width, height);
  renderFrame(width, height, true, false);
  glFinish();
  target.release();
  scene->setViewport(saved);
  scene->getLabelBoard() = savedLabels;
  // The frame is opaque: its alpha only records how overlays were blended, and
  // un-premultiplying by it would brighten their colours.
  return target.toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace vornis
