#pragma once
#include <vornis/Plugin.h>
#include <QCursor>
#include <QObject>
#include <string>

class QAction;
class QWidget;

namespace vornis {

class GlMainWidget;
class View;

/// A way of working with a view: it is installed on the view's widget,
/// filters the widget's events and may draw over the view after each
/// redraw. A QObject first and a Plugin second, so that the host finds
/// interactors by name in its plugin registry.
///
/// Order of use by the host: create (through the registry), construct(),
/// then View::setInteractor, which calls setView(view) and install(widget);
/// replacing or removing it calls uninstall() (and setView(nullptr)).
class Interactor : public QObject, public Plugin {
  Q_OBJECT
 public:
  Interactor() = default;
  ~Interactor() override;

  /// "Interactor".
  std::string category() const override;
  /// ":/vornis/gui/icons/32/plugin_interactor.png", the generic interactor icon.
  std::string icon() const override;
  /// Whether the interactor may serve a view of that name.
  virtual bool isCompatible(const std::string& viewName) const = 0;
  /// A panel configuring the interactor; null when it has none.
  virtual QWidget* configurationWidget() const;
  /// Rank among the interactors compatible with one view (higher first).
  virtual unsigned int priority() const;
  /// The action standing for the interactor in a tool bar (icon and text);
  /// owned by the interactor.
  virtual QAction* action() const = 0;
  /// The view the interactor serves; null when it serves none.
  virtual View* view() const;
  /// The mouse cursor shown over the widget while the interactor is active.
  virtual QCursor cursor() const;
  /// Builds what the interactor needs before use (its components).
  virtual void construct() = 0;
  /// Binds the interactor to a view; null unbinds.
  virtual void setView(View* view);
  /// Starts filtering the events of target (the view's widget).
  virtual void install(QObject* target) = 0;
  /// Stops filtering events and releases what it shows.
  virtual void uninstall() = 0;
  /// Told when the host has undone a change of the graph.
  virtual void undoIsDone();
  /// Called on every redraw of widget once its scene is drawn, before draw().
  virtual bool compute(GlMainWidget* widget);
  /// Draws over the scene of widget; its OpenGL context is current.
  virtual bool draw(GlMainWidget* widget);

 Q_SIGNALS:
  /// Emitted once, when the interactor stops working because a call into it
  /// (an event it filtered, compute, draw) threw: name is its name(), what
  /// tells the call and the exception. From then on it ignores the
  /// widget's events and draws nothing. Emitted while the failing call
  /// unwinds: a slot must not delete the interactor; View::interactorFailed
  /// is the queued form for that.
  void failed(const QString& name, const QString& what);

 private:
  View* boundView = nullptr;
};

}  // namespace vornis
