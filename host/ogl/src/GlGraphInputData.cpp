/*
 * Looks up the six properties that describe how a graph is drawn, by their fixed names. Without a
 * graph the constructor returns before any lookup, since there is nothing to ask for them.
 */
#include <vornis/GlGraphInputData.h>

#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>

namespace vornis {

GlGraphInputData::GlGraphInputData(Graph* graph) : graph(graph) {
  if (!graph) return;
  color = graph->getProperty<ColorProperty>("viewColor");
  borderColor = graph->getProperty<ColorProperty>("viewBorderColor");
  label = graph->getProperty<StringProperty>("viewLabel");
  layout = graph->getProperty<LayoutProperty>("viewLayout");
  size = graph->getProperty<SizeProperty>("viewSize");
  rotation = graph->getProperty<DoubleProperty>("viewRotation");
}

}  // namespace vornis
