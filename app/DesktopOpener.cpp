/*
 * Passes a path to the desktop, either to open it or to show it in its folder. Both requests check
 * the path first and stop with a message if it fails. Showing tries the session bus before falling
 * back on starting a program with the parent folder.
 */
#include "DesktopOpener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vornis {

bool DesktopOpener::checked(const QString& path, QString& error) {
  const QFileInfo entry(path);
  // exists() follows symbolic links, so a link whose target is gone is accepted through
  // isSymLink().
  if (!entry.isAbsolute() || !(entry.exists() || entry.isSymLink())) {
    error = QStringLiteral("%1 is not there any more").arg(path);
    return false;
  }
  return true;
}

bool DesktopOpener::start(const QString& program, const QString& argument, QString& error) {
  // A program and its arguments, as a list: no shell reads them.
  if (QProcess::startDetached(program, {argument})) return true;
  error = QStringLiteral("cannot start %1 (is it installed?)").arg(program);
  return false;
}

bool DesktopOpener::open(const QString& path, QString& error) {
  return checked(path, error) && start(QStringLiteral("xdg-open"), path, error);
}

bool DesktopOpener::showInFileManager(const QString& path, QString& error) {
  if (!checked(path, error)) return false;
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       service, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, left empty here; encoding turns a space
    // into %20.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // send() does not wait for a reply: true means the message was queued, not that a window
    // appeared.
    if (bus.send(call)) return true;
  }
  // No file manager on the bus: its folder opened by the desktop's handler.
  return start(QStringLiteral("xdg-open"), QFileInfo(path).absolutePath(), error);
}

}  // namespace vornis
