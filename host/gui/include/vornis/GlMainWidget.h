#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Coord.h>
#include <vornis/Interactor.h>
#include <QGLWidget>
#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

namespace vornis {

class GlLayer;
class GlScene;
class GlSimpleEntity;
class NavigationState;
class SelectedEntity;

/// The OpenGL widget of a view: renders its scene, then lets the active
/// interactor compute and draw over it.
///
/// After each scene pass the colour buffer is kept in a texture, so that
/// redraw() repaints the interactor over that image without rendering the
/// scene again: hover feedback costs the same on any graph size.
///
/// Graph labels are not part of that image: the scene's GlLabelBoard keeps
/// the scene pass's label candidates, the interactor's graphs add theirs,
/// and the board places and draws them all at the end of every frame (the
/// scene's dimmed under an overlay).
class GlMainWidget : public QGLWidget {
  Q_OBJECT
 public:
  explicit GlMainWidget(QWidget* parent = nullptr);
  ~GlMainWidget() override;

  /// The scene, owned by the widget; it starts with the layer "Main".
  GlScene* getScene() const { return scene.get(); }

  /// The interactor whose compute() and draw() run after the scene is drawn;
  /// not owned (forgotten when it is deleted). Null for none.
  void setInteractor(Interactor* interactor);
  Interactor* getInteractor() const { return interactor.data(); }

  /// A 2D entity (a legend) drawn in every frame and picture after the
  /// interactor and before the graph labels, with a 2D camera of the scene
  /// (widget pixels, y up): what it reserves on the label board stays clear
  /// of labels. Not owned; the owner sets null before deleting it.
  void setForeground(GlSimpleEntity* entity) { foreground = entity; }
  GlSimpleEntity* getForeground() const { return foreground; }

  /// Pixels along the bottom edge that the active interactor keeps for what
  /// it draws there (a depth bar), 0 for none: no graph label is placed in
  /// that band, and fitting the view (CoravelView::fitToScene) frames the
  /// drawing above it. The interactor sets it and sets 0 when it lets go.
  void setBottomBand(int pixels) { band = pixels > 0 ? pixels : 0; }
  int bottomBand() const { return band; }

  /// The boxes of the widget, in widget pixels (x from the left, y up), that
  /// the foreground (a legend, a scale bar) covered when last drawn: an
  /// interactor frames the nodes it must show clear of them, as of the
  /// bottom band. Empty without a visible foreground or before its first
  /// frame. O(1).
  std::vector<BoundingBox> reservedAreas() const;

  /// Renders the scene and the interactor now (when the widget is visible).
  /// graphChanged is accepted for callers written against the classic
  /// signature and changes nothing: the composites learn of changes from
  /// the graph's and properties' events and rebuild what changed. Asked
  /// while observers are held (Observable::holdObservers), the paint waits
  /// for the release, so that it shows the state as of the release; the
  /// same holds for redraw().
  void draw(bool graphChanged = true);
  /// Repaints the interactor over the last scene image, without rendering
  /// the scene again; renders the scene when there is no image yet (first
  /// paint, resize).
  void redraw();

  /// Picks at widget point (x, y), y from the top edge, in the entity
  /// "graph" of layer (the layer "Main" when null) with that layer's camera:
  /// nodes first (the topmost), then edges. False when nothing is hit, or
  /// when the layer or the entity is missing or is not a graph composite.
  bool pickNodesEdges(int x, int y, SelectedEntity& selectedEntity, GlLayer* layer = nullptr,
                      bool pickNodes = true, bool pickEdges = true);

  /// The current frame (scene and interactor) at the widget's size, rendered
  /// off screen: works for a hidden widget too. Null image without a GL context.
  QImage grabFrame();
  /// The current frame rendered off screen at width x height pixels.
  QImage createPicture(int width, int height);

  /// Makes the scene's viewport cover the whole widget (in device pixels).
  /// Done before every paint, pick and grab; a hidden widget gets no resize
  /// event, so callers fitting a camera to it call this first.
  void syncViewport();

  /// How many times the scene itself was rendered (not redraws).
  unsigned long sceneRenderCount() const { return sceneRenders; }

  /// The widget pixel (x from the left, y down from the top, in the units of
  /// mouse events) whose centre is nearest to the world point as the camera
  /// of layer (the layer "Main" when null) shows it: the exact inverse of
  /// pickNodesEdges, which tests that pixel's centre. False, leaving
  /// widgetPoint alone, when there is no such layer or the point is not
  /// finite or lies beyond the range of int coordinates; a point outside the
  /// widget gives a pixel outside rect().
  bool worldToWidget(const Coord& world, QPoint& widgetPoint, GlLayer* layer = nullptr);

  /// Where the user is, as the active interactor reports it.
  NavigationState& navigation() const { return *navigationState; }

 Q_SIGNALS:
  /// After every frame painted on screen (scene pass or redraw), with the
  /// milliseconds it took.
  void frameDrawn(double milliseconds);

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;

 private:
  void renderFrame(int width, int height, bool renderScene, bool keepImage);
  void renderScene(int width, int height);
  void keepSceneImage(int width, int height);
  void drawSceneImage(int width, int height);
  void drawInteractor();
  void drawForeground();
  void releaseImageTexture();
  /// While observers are held: asks for one redraw after the release and
  /// returns true.
  bool repaintAfterRelease();

  std::unique_ptr<GlScene> scene;
  NavigationState* navigationState;  // a child QObject
  QPointer<Interactor> interactor;
  GlSimpleEntity* foreground = nullptr;
  int band = 0;
  bool sceneImageValid = false;
  bool renderSceneNext = true;
  unsigned int imageTexture = 0;
  int imageWidth = 0, imageHeight = 0;
  unsigned long sceneRenders = 0;
  bool painting = false;
  bool repaintPending = false;
};

}  // namespace vornis
