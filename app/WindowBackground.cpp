#include "WindowBackground.h"

#include <xcb/xcb.h>
#include <cstdlib>
#include <QColor>
#include <QGuiApplication>
#include <QWidget>

namespace vornis {

void WindowBackground::set(QWidget* widget, const QColor& colour) {
  if (!widget || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  const auto window = static_cast<xcb_window_t>(widget->winId());
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (!xcb_connection_has_error(connection)) {
    // Qt's windows use a TrueColor visual: the pixel is the colour itself.
    const uint32_t pixel =
        (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | uint32_t(colour.blue());
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
    // A round trip: the server has taken the change before Qt maps the window
    // on its own connection (requests of two clients are not ordered).
    std::free(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
  }
  xcb_disconnect(connection);
}

}  // namespace vornis
