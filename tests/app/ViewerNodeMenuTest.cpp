// The node's menu, in process with the real pop-up: copy path and name;
// for a folder, open and show in the file manager hand the path to the
// desktop as one argument, whatever its characters; for other inputs nothing
// is run. The desktop's handler is a stand-in on PATH that writes down the
// arguments it was given.
#include <gtest/gtest.h>
#include <vornis/GlMainWidget.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "MainWindow.h"
#include "PluginDirectory.h"
#include "Viewer.h"
#include "ViewerActions.h"

using namespace vornis;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

void ensureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vornis-node-menu-test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

class ViewerNodeMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    QStandardPaths::setTestModeEnabled(true);
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    ASSERT_TRUE(bin.isValid() && dir.isValid());
    // The stand-in handler: one argument a line, in a file of its own per run.
    record = bin.filePath("arguments");
    QFile handler(bin.filePath("xdg-open"));
    ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
    handler.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                   ".part' && mv '" + record + ".part' '" + record + "'\n")
                      .toUtf8());
    handler.close();
    handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    path = qgetenv("PATH");
    qputenv("PATH", (bin.path() + ":").toUtf8() + path);
    // No session bus: show in the file manager falls back on the handler.
    bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  }
  void TearDown() override {
    window.reset();
    qputenv("PATH", path);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
  }
  void show(const std::string& input) {
    std::string error;
    ASSERT_TRUE(viewer.open(input, error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    window = std::make_unique<MainWindow>(viewer);
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Opens the menu as the Menu key does and returns its entries' texts;
  // chooses the entry `choose` when not empty.
  QStringList menu(const QString& choose = QString()) {
    QStringList entries;
    title.clear();
    QTimer::singleShot(0, [&] {
      for (int i = 0; i < 500 && !qobject_cast<QMenu*>(QApplication::activePopupWidget()); ++i)
        QTest::qWait(10);
      auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!shown) return;
      QAction* chosen = nullptr;
      for (QAction* action : shown->actions()) {
        // The title (a section: a separator with a text) names the node.
        if (action->isSeparator() && !action->text().isEmpty()) title = action->text();
        if (action->isSeparator()) continue;
        entries << action->text().remove('&');
        if (action->text().remove('&') == choose) chosen = action;
      }
      if (chosen) chosen->trigger();
      shown->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            viewer.widget()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewer.widget(), &event);
    QApplication::processEvents();
    return entries;
  }
  // The arguments the stand-in handler got; empty when it did not run within the time.
  QStringList handed(int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(record) && clock.elapsed() < milliseconds) QTest::qWait(20);
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    lines.removeLast();
    file.close();
    QFile::remove(record);
    return lines;
  }

  QTemporaryDir bin, dir;
  QString title;  // of the last menu
  QString record;
  QByteArray path, bus;
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerNodeMenu, AFoldersNodeIsOpenedAndShownByItsPathAsOneArgument) {
  // A name a shell would read as several words, a command and an expansion.
  const QString hostile = QStringLiteral("a b; touch PWNED $(touch PWNED2) 'q\"");
  const QString root = dir.filePath("tree");
  ASSERT_TRUE(QDir().mkpath(root + "/" + hostile));
  QFile(root + "/" + hostile + "/inside").open(QIODevice::WriteOnly);
  show(root.toStdString());
  std::string error;
  const node target = ViewerActions::find(viewer, "tree/" + hostile.toStdString(), error);
  ASSERT_TRUE(target.isValid()) << error;
  // The menu is the highlighted child's (the pointer leaves it when a menu closes).
  auto menuOfTarget = [&](const QString& choose) {
    EXPECT_TRUE(viewer.widget()->navigation().requestHighlight(target));
    return menu(choose);
  };
  EXPECT_EQ(menuOfTarget(QString()),
            QStringList({"Copy path", "Copy name", "Open", "Show in the file manager"}));
  EXPECT_EQ(title, hostile) << "the menu names the node it acts on";
  menuOfTarget("Copy path");
  EXPECT_EQ(QApplication::clipboard()->text(), QDir(root).absoluteFilePath(hostile));
  menuOfTarget("Copy name");
  EXPECT_EQ(QApplication::clipboard()->text(), hostile);

  menuOfTarget("Open");
  EXPECT_EQ(handed(), QStringList{QDir(root).absoluteFilePath(hostile)});
  menuOfTarget("Show in the file manager");
  EXPECT_EQ(handed(), QStringList{QDir(root).absolutePath()}) << "its folder, opened";
  for (const char* planted : {"PWNED", "PWNED2"}) {
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(planted))) << planted;
    EXPECT_FALSE(QFile::exists(QDir(root).filePath(planted))) << planted;
  }
}

TEST_F(ViewerNodeMenu, OtherInputsOfferCopyingOnlyAndRunNothing) {
  show(VORNIS_APP_FIXTURES "/flare.json");
  EXPECT_EQ(menu(), QStringList({"Copy path", "Copy name"}));
  EXPECT_EQ(title, "flare (the centre)") << "on no node, the menu says it acts on the centre";
  menu("Copy path");
  EXPECT_EQ(QApplication::clipboard()->text(), "flare");
  EXPECT_TRUE(handed(300).isEmpty()) << "nothing was run";
}

}  // namespace
