#pragma once
#include <vornis/Interactor.h>
#include <QObject>
#include <QPointer>
#include <string>

class QWidget;

namespace vornis {

class Graph;

/// Shows a graph in a widget it owns, with at most one active interactor.
/// The view does not own the graph nor the interactor: whoever created them
/// deletes them (an interactor deleted while active is simply forgotten).
class View : public QObject {
  Q_OBJECT
 public:
  View() = default;
  /// Uninstalls the active interactor.
  ~View() override;

  /// The name interactors test in Interactor::isCompatible.
  virtual std::string name() const = 0;
  /// Shows graph (null shows nothing). The graph must outlive the view or be
  /// replaced before it is deleted.
  virtual void setGraph(Graph* graph) = 0;
  virtual Graph* graph() const = 0;
  /// The widget that shows the graph and receives the interactor's events.
  virtual QWidget* graphicsWidget() const = 0;
  /// Renders the view again.
  virtual void draw() = 0;

  /// Uninstalls the previous interactor, then binds the new one
  /// (interactor->setView(this)) and installs it on graphicsWidget().
  /// Null leaves the view without interactor.
  void setInteractor(Interactor* interactor);
  Interactor* currentInteractor() const { return active.data(); }

 Q_SIGNALS:
  /// The active interactor stopped working (Interactor::failed): name is its
  /// name, what the call that threw and the exception. Queued: delivered
  /// from the event loop once the failing call has returned, so a slot may
  /// replace the interactor (say by pan-and-zoom) and delete the failed one.
  void interactorFailed(const QString& name, const QString& what);

 protected:
  /// Called after the active interactor changed (null when removed).
  virtual void interactorChanged(Interactor* interactor);

 private:
  QPointer<Interactor> active;
};

}  // namespace vornis
