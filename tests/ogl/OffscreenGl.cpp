#include "OffscreenGl.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>

namespace {

// Fonts, offscreen surfaces and contexts need a GUI application; it and one
// GL context live for the whole run and are never destroyed: destroying the
// last context unloads Mesa's driver, whose leftovers the leak checker then
// cannot attribute (it sees them as leaks of an unknown module).
QGuiApplication* application = nullptr;
QOpenGLContext* sharedContext = nullptr;
QOffscreenSurface* sharedSurface = nullptr;

class GuiAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "ogl_render_test";
    static char* argv[] = {name, nullptr};
    if (!application) application = new QGuiApplication(argc, argv);
  }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);

// Keeps every library loaded now (the GL driver, Qt's platform plugins)
// mapped until the process ends, so that the leak report at exit can still
// name them and the suppressions apply.
void pinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

bool ensureContext() {
  if (sharedContext) return sharedContext->isValid();
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  sharedContext = new QOpenGLContext;
  sharedContext->setFormat(format);
  if (!sharedContext->create()) return false;
  sharedSurface = new QOffscreenSurface;
  sharedSurface->setFormat(sharedContext->format());
  sharedSurface->create();
  if (sharedContext->makeCurrent(sharedSurface)) {
    QOpenGLFramebufferObject warmUp(4, 4);  // loads whatever the framebuffers need
    pinLoadedLibraries();
  }
  return true;
}

}  // namespace

OffscreenGl::OffscreenGl(int width, int height) : w(width), h(height) {
  if (!ensureContext() || !sharedContext->makeCurrent(sharedSurface)) return;
  fbo = std::make_unique<QOpenGLFramebufferObject>(w, h,
                                                   QOpenGLFramebufferObject::CombinedDepthStencil);
  valid = fbo->isValid() && fbo->bind();
}

OffscreenGl::~OffscreenGl() {
  if (sharedContext && sharedContext->makeCurrent(sharedSurface)) fbo.reset();
}

void OffscreenGl::makeCurrent() {
  sharedContext->makeCurrent(sharedSurface);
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
