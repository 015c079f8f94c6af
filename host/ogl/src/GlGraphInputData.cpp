/*
 * Looks up, once at construction, the graph properties for colours, label text, layout, size and
 * rotation, each by its name constant and type. With a null graph the constructor returns before
 * any lookup, so none of them is assigned.
 */
#include <vornis/GlGraphInputData.h>

#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>

namespace vornis {

GlGraphInputData::GlGraphInputData(Graph* graph) : graph(graph) {
  if (!graph) return;
  color = graph->getProperty<ColorProperty>(names::VIEW_COLOR);
  borderColor = graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR);
  label = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  size = graph->getProperty<SizeProperty>(names::VIEW_SIZE);
  rotation = graph->getProperty<DoubleProperty>(names::VIEW_ROTATION);
}

}  // namespace vornis
