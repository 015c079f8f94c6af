/*
 * Keeps OpenGL textures of texts and image files, made at the first request and found again by
 * key. Each Qt OpenGL context has its own cache, attached as a child object and so deleted with
 * it. On a miss, a getter makes room, paints or loads an image and uploads it, which needs the
 * context to be current. A returned pointer holds only until a later request empties the cache, so
 * it should be used at once and not stored.
 */
#include <vornis/internal/GlTextureCache.h>

#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vornis {

namespace {

constexpr int SMALLEST_TEXT_CLASS = 16;
constexpr int LARGEST_TEXT_CLASS = 128;
constexpr int MAX_TEXTURE_WIDTH = 4096;

// Uploads an RGBA image (top row first) as a texture with linear filtering.
GlTextureCache::Texture upload(const QImage& image) {
  // OpenGL expects the bottom row first, hence the flip. The conversion also turns premultiplied
  // colours into plain ones, as blending by source alpha needs.
  QImage rgba = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
  GlTextureCache::Texture texture;
  texture.width = rgba.width();
  texture.height = rgba.height();
  // Keeps the caller's texture binding and unpacking settings as they were; the two pops below
  // undo these pushes in reverse order.
  glPushAttrib(GL_TEXTURE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glGenTextures(1, &texture.id);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of four-byte pixels are already multiples of 4, so they are read without gaps; a row
  // length of 0 means the image's own width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.constBits());
  glPopClientAttrib();
  glPopAttrib();
  return texture;
}

}  // namespace

GlTextureCache::GlTextureCache(QObject* context) : QObject(context) {}

GlTextureCache* GlTextureCache::forCurrentContext() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return nullptr;
  auto* cache = context->findChild<GlTextureCache*>(QString(), Qt::FindDirectChildrenOnly);
  return cache ? cache : new GlTextureCache(context);
}

void GlTextureCache::makeRoom() {
  // Nothing is dropped below the limit; at the limit everything goes at once, including textures
  // whose pointers were handed out earlier.
  if (size() < MAX_TEXTURES) return;
  for (auto& entry : texts) glDeleteTextures(1, &entry.second.id);
  for (auto& entry : images)
    if (entry.second.id) glDeleteTextures(1, &entry.second.id);
  texts.clear();
  images.clear();
}

const GlTextureCache::Texture* GlTextureCache::getTextTexture(const std::string& text,
                                                              int pixelHeight) {
  // Fonts need a GUI application.
  if (text.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  // Rounds the height up to a power of two from 16 to 128, so that nearby sizes share a texture:
  // 20 gives 32, and 300 gives 128.
  int sizeClass = SMALLEST_TEXT_CLASS;
  while (sizeClass < pixelHeight && sizeClass < LARGEST_TEXT_CLASS) sizeClass *= 2;
  auto key = std::make_pair(text, sizeClass);
  auto found = texts.find(key);
  if (found != texts.end()) return &found->second;
  // Called only after a miss and before the insertion, so a hit never empties the cache and the
  // new entry is not swept away.
  makeRoom();

  QString qtext = QString::fromStdString(text);
  QFont font(QStringLiteral("DejaVu Sans"));
  // Letters take three quarters of the height: class 32 gives a 24 pixel font, with a margin of 32
  // / 16 + 1 = 3 at either side.
  font.setPixelSize(std::max(1, sizeClass * 3 / 4));
  QFontMetrics metrics(font);
  int margin = sizeClass / 16 + 1;
  int width = std::clamp(metrics.horizontalAdvance(qtext) + 2 * margin, 1, MAX_TEXTURE_WIDTH);
  QImage image(width, sizeClass, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, width, sizeClass), Qt::AlignCenter, qtext);
  painter.end();
  return &(texts[key] = upload(image));
}

// Paints at the exact font size instead of a size class. The line height is not part of the key,
// so one font size must always come with the same line height; otherwise the first texture's
// height is returned.
const GlTextureCache::Texture* GlTextureCache::getLabelTexture(const std::string& text, int pixels,
                                                               int lineHeight) {
  if (text.empty() || pixels <= 0 || lineHeight <= 0 ||
      !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return nullptr;
  // Exact sizes are keyed apart from the size classes (negative).
  auto key = std::make_pair(text, -pixels);
  auto found = texts.find(key);
  if (found != texts.end()) return &found->second;
  makeRoom();
  QString qtext = QString::fromStdString(text);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  // Rounded up so that the last letter is not cut, then given a free pixel on each side: an
  // advance of 41.3 makes an image 44 wide, with the text starting at 1.
  int advance = int(std::ceil(QFontMetricsF(font).horizontalAdvance(qtext)));
  int width = std::clamp(advance + 2, 1, MAX_TEXTURE_WIDTH);
  QImage image(width, std::min(lineHeight, MAX_TEXTURE_WIDTH), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(1, 0, width - 2, image.height()), Qt::AlignVCenter | Qt::AlignLeft, qtext);
  painter.end();
  return &(texts[key] = upload(image));
}

const GlTextureCache::Texture* GlTextureCache::getImageTexture(const std::string& fileName) {
  if (fileName.empty()) return nullptr;
  auto found = images.find(fileName);
  // A failed file is not read again until makeRoom() clears the cache, even if it has become
  // readable meanwhile.
  if (found == images.end()) {
    makeRoom();
    QImage image(QString::fromStdString(fileName));
    // A file that cannot be read is remembered as such (id 0).
    found = images.emplace(fileName, image.isNull() ? Texture() : upload(image)).first;
  }
  return found->second.id ? &found->second : nullptr;
}

}  // namespace vornis
