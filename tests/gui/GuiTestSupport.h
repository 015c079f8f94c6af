#pragma once
#include <vornis/Graph.h>
#include <QColor>
#include <QImage>
#include <memory>
#include <vector>

namespace vornis {
class CoravelView;
class GlMainWidget;
}  // namespace vornis

namespace guitest {

/// The process's QApplication, created on first use (GUI tests need one).
void ensureApplication();

/// A graph whose node i has parent parents[i] (-1 for none); nodes are
/// added in index order, edges parent -> child in index order of the child.
std::unique_ptr<vornis::Graph> treeFromParents(const std::vector<int>& parents);

/// Shows the view's widget at width x height and waits until it is exposed.
void showView(vornis::CoravelView& view, int width = 400, int height = 300);

/// The widget point (y from the top) where a world point is drawn by the
/// camera of the layer "Main".
QPoint widgetPoint(vornis::GlMainWidget* widget, float x, float y);

/// Whether two colours differ by at most tolerance per channel (alpha ignored).
bool near(QRgb a, QRgb b, int tolerance = 3);

}  // namespace guitest
