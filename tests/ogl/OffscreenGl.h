#pragma once
#include <vornis/Color.h>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <memory>
#include <vector>

/// An offscreen framebuffer of a fixed size, bound in the test run's one GL
/// context (made current), read back pixel by pixel (x from the left, y up
/// from the bottom).
class OffscreenGl {
 public:
  OffscreenGl(int width, int height);
  ~OffscreenGl();

  bool isValid() const { return valid; }
  void makeCurrent();
  /// Reads the whole framebuffer (call after drawing).
  void read();
  /// A pixel of the last read; out of range gives a transparent black.
  vornis::Color pixel(int x, int y) const;
  int width() const { return w; }
  int height() const { return h; }

 private:
  int w, h;
  bool valid = false;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  std::vector<unsigned char> pixels;
};

/// Whether two colours agree within tolerance on red, green and blue (the
/// framebuffer's alpha depends on blending, not on what is seen).
bool near(const vornis::Color& a, const vornis::Color& b, int tolerance = 3);
