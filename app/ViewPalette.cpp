/*
 * Colours the view's background and labels from a desktop palette, or in fixed white and black
 * when the palette is light. The background and the widget's palette are set on each call, while
 * the interactor is refreshed only if the label colour changes. A redraw ends each call.
 */
#include "ViewPalette.h"

#include <vornis/CoravelView.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/NavigationState.h>
#include <QPalette>

#include "Viewer.h"

namespace vornis {
namespace {

Color colorOf(const QColor& c) {
  return Color(static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
               static_cast<unsigned char>(c.blue()), 255);
}

// The view's own colours on a light desktop.
const Color LIGHT_BACKGROUND(255, 255, 255, 255);
const Color LIGHT_LABELS(0, 0, 0, 255);

}  // namespace

// The comparison is strict: base lightness 30 with text 220 is dark, while equal values count as
// light.
bool ViewPalette::isDark(const QPalette& palette) {
  return palette.color(QPalette::Base).lightness() < palette.color(QPalette::Text).lightness();
}

void ViewPalette::apply(Viewer& viewer, const QPalette& palette) {
  const bool dark = isDark(palette);
  GlMainWidget* widget = viewer.widget();
  widget->setPalette(palette);
  widget->getScene()->setBackgroundColor(dark ? colorOf(palette.color(QPalette::Base))
                                              : LIGHT_BACKGROUND);
  const Color labels = dark ? colorOf(palette.color(QPalette::Text)) : LIGHT_LABELS;
  GlGraphComposite* composite = viewer.view().graphComposite();
  if (composite && composite->getRenderingParameters().getLabelColor() != labels) {
    composite->getRenderingParametersPointer()->setLabelColor(labels);
    // The navigator's own graph copied the view's label colour when it was
    // built: rebuilt, with the highlight it had.
    NavigationState& navigation = widget->navigation();
    // Read before the refresh, since the rebuild would lose it; when no node is highlighted,
    // nothing is requested afterwards.
    const node highlighted = navigation.hovered();
    viewer.refreshInteractor();
    if (highlighted.isValid()) navigation.requestHighlight(highlighted);
  }
  widget->draw();
}

}  // namespace vornis
