#include "OffscreenGl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Fonts, offscreen surfaces and contexts need a GUI application for the whole run.
class GuiAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "ogl_render_test";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { app.reset(); }

 private:
  std::unique_ptr<QGuiApplication> app;
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);

}  // namespace

OffscreenGl::OffscreenGl(int width, int height) : w(width), h(height) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  ctx = std::make_unique<QOpenGLContext>();
  ctx->setFormat(format);
  if (!ctx->create()) return;
  surface = std::make_unique<QOffscreenSurface>();
  surface->setFormat(ctx->format());
  surface->create();
  if (!ctx->makeCurrent(surface.get())) return;
  fbo = std::make_unique<QOpenGLFramebufferObject>(w, h,
                                                   QOpenGLFramebufferObject::CombinedDepthStencil);
  valid = fbo->isValid() && fbo->bind();
}

OffscreenGl::~OffscreenGl() {
  if (ctx && surface) ctx->makeCurrent(surface.get());
  fbo.reset();
  if (ctx) ctx->doneCurrent();
}

void OffscreenGl::makeCurrent() {
  ctx->makeCurrent(surface.get());
  fbo->bind();
}

void OffscreenGl::read() {
  pixels.assign(std::size_t(w) * h * 4, 0);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

vornis::Color OffscreenGl::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h || pixels.empty()) return vornis::Color(0, 0, 0, 0);
  const unsigned char* p = &pixels[(std::size_t(y) * w + x) * 4];
  return vornis::Color(p[0], p[1], p[2], p[3]);
}

bool near(const vornis::Color& a, const vornis::Color& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
