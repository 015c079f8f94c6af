#pragma once
#include <QObject>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace vornis {

/// The textures of one OpenGL context: rasterised texts (by content and
/// size class) and image files (by name). One cache lives as a child object
/// of each QOpenGLContext that used it, so it goes away with its context
/// (whose destruction frees the textures); no cache outlives its textures.
class GlTextureCache : public QObject {
  Q_OBJECT
 public:
  struct Texture {
    unsigned int id = 0;
    int width = 0;  // pixels of the image
    int height = 0;
  };

  /// The cache of the current context, created on first use; null when no
  /// context is current.
  static GlTextureCache* forCurrentContext();

  /// A texture of text, white with the glyph coverage as alpha (tint it with
  /// glColor and GL_MODULATE), at least pixelHeight pixels high (rounded up
  /// to a size class). The text fills the texture's width; its height has a
  /// small margin. Null for an empty text.
  const Texture* getTextTexture(const std::string& text, int pixelHeight);
  /// A texture of text rasterised at exactly pixels (font pixel size), one
  /// texel per screen pixel: width the text's advance plus a pixel each side,
  /// height lineHeight, the text centred vertically. Colours as above. Null
  /// for an empty text.
  const Texture* getLabelTexture(const std::string& text, int pixels, int lineHeight);
  /// The image file as a texture; null when it cannot be read.
  const Texture* getImageTexture(const std::string& fileName);

  /// Textures held (texts and images).
  std::size_t size() const { return texts.size() + images.size(); }
  /// When the cache holds this many textures, it frees them all and starts again.
  static constexpr std::size_t MAX_TEXTURES = 1024;

 private:
  explicit GlTextureCache(QObject* context);
  void makeRoom();

  std::map<std::pair<std::string, int>, Texture> texts;
  std::map<std::string, Texture> images;
};

}  // namespace vornis
