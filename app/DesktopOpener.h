#pragma once
#include <QString>

namespace vornis {

/// Hands files and folders to the desktop: open with the user's own
/// handler (xdg-open), show in the file manager (the freedesktop
/// FileManager1 service over D-Bus, which selects the entry; where none
/// answers, xdg-open on the folder holding it). The path always goes as one
/// argument of a program started directly, never through a shell, so no
/// character in a name can change what runs; only absolute paths of
/// existing entries are handed over (so none can pass for an option).
class DesktopOpener {
 public:
  /// False with a message when path is not an existing absolute path or the
  /// handler cannot be started.
  static bool open(const QString& path, QString& error);
  static bool showInFileManager(const QString& path, QString& error);

 private:
  static bool checked(const QString& path, QString& error);
  static bool start(const QString& program, const QString& argument, QString& error);
};

}  // namespace vornis
