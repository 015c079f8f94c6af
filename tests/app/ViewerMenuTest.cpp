// The window a desktop user knows, in process and through real key events
// sent to the active window (Qt's shortcut dispatch included): the menu
// bar, its shortcuts doing what their entries say, the keys listed in Help
// and in the README, copying a path.
#include <gtest/gtest.h>
#include <vornis/GlMainWidget.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "KeyTable.h"
#include "MainWindow.h"
#include "MenuBar.h"
#include "PluginDirectory.h"
#include "ScriptRunner.h"
#include "TestApplication.h"
#include "Viewer.h"

using namespace vornis;

namespace {

using vornis::testsupport::testApplication;

using Path = std::vector<std::string>;

class ViewerMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(viewer.open(input(), error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    window = std::make_unique<MainWindow>(viewer);
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    viewer.widget()->setFocus();
    QApplication::processEvents();
  }
  void TearDown() override { window.reset(); }
  virtual std::string input() const { return VORNIS_APP_FIXTURES "/flare.json"; }

  Path centrePath() const {
    return viewer.tree().pathLabels(viewer.widget()->navigation().centre());
  }
  bool go(const std::string& path) {
    std::string error;
    return viewer.widget()->navigation().requestCentre(viewer.tree().find(split(path), error));
  }
  static Path split(const std::string& path) {
    Path labels;
    for (const QString& part : QString::fromStdString(path).split('/'))
      labels.push_back(part.toStdString());
    return labels;
  }
  // A key as the keyboard gives it to the active window.
  void press(QKeySequence keys) {
    const int combination = keys[0];
    ScriptRunner::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                           Qt::Key(combination & ~int(Qt::KeyboardModifierMask)),
                           Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask)));
    QApplication::processEvents();
  }
  // Without a window manager nobody gives the window back its focus after a dialog.
  void refocus() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    viewer.widget()->setFocus();
  }
  // Runs answer on the next modal dialog once it is open (polled from the
  // dialog's own event loop, as long as a loaded machine needs).
  template <typename Answer>
  void whenModal(Answer answer) {
    auto* poll = new QTimer(window.get());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || !dialog->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      answer(dialog);
    });
    poll->start(10);
  }

  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerMenu, TheMenuBarHasTheUsualMenus) {
  QStringList titles;
  for (QAction* action : window->menuBar()->actions()) titles << action->text().remove('&');
  EXPECT_EQ(titles, QStringList({"File", "Edit", "View", "Go", "Help"}));
  // The attribute menus went into View, above Full screen.
  QStringList view;
  for (QAction* action : window->mainMenu()->viewMenu()->actions())
    if (!action->isSeparator()) view << action->text().remove('&');
  ASSERT_FALSE(view.isEmpty());
  EXPECT_EQ(view.back(), "Full screen");
  EXPECT_TRUE(view.contains("Colour by")) << view.join(", ").toStdString();
}

TEST_F(ViewerMenu, GoShortcutsWalkTheHistoryAndTheTree) {
  ASSERT_TRUE(go("flare/vis/data"));
  ASSERT_TRUE(go("flare/analytics"));
  const struct {
    QKeySequence keys;
    Path expected;
  } steps[] = {
      {QKeySequence(Qt::ALT | Qt::Key_Left), {"flare", "vis", "data"}},
      {QKeySequence(Qt::ALT | Qt::Key_Left), {"flare"}},
      {QKeySequence(Qt::ALT | Qt::Key_Right), {"flare", "vis", "data"}},
      {QKeySequence(Qt::ALT | Qt::Key_Up), {"flare", "vis"}},
      {QKeySequence(Qt::ALT | Qt::Key_Home), {"flare"}},
      {QKeySequence(Qt::ALT | Qt::Key_Left), {"flare", "vis"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys.toString().toStdString());
    press(step.keys);
    EXPECT_EQ(centrePath(), step.expected);
  }
  // At the root, Up has nowhere to go; after going back, Forward is offered.
  EXPECT_TRUE(window->mainMenu()->forward->isEnabled());
  ASSERT_TRUE(go("flare"));
  EXPECT_FALSE(window->mainMenu()->up->isEnabled());
  EXPECT_FALSE(window->mainMenu()->forward->isEnabled());
  EXPECT_TRUE(window->mainMenu()->back->isEnabled());
}

TEST_F(ViewerMenu, CtrlCCopiesTheHoveredPathElseTheCentres) {
  ASSERT_TRUE(go("flare/vis"));
  press(QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(QApplication::clipboard()->text(), "flare/vis");
  std::string error;
  ASSERT_TRUE(viewer.widget()->navigation().requestHighlight(
      viewer.tree().find({"flare", "vis", "operator"}, error)));
  press(QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(QApplication::clipboard()->text(), "flare/vis/operator");
  press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  EXPECT_EQ(QApplication::clipboard()->text(), "operator");
}

TEST_F(ViewerMenu, CtrlLGoesToATypedPathAndF11FillsTheScreen) {
  whenModal([](QWidget* dialog) {
    auto* ask = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(ask, nullptr);
    ask->setTextValue("flare/vis/operator/layout");
    ask->accept();
  });
  press(QKeySequence(Qt::CTRL | Qt::Key_L));
  EXPECT_EQ(centrePath(), (Path{"flare", "vis", "operator", "layout"}));
  refocus();
  // A path that is not there says so and stays.
  whenModal([](QWidget* dialog) {
    auto* ask = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(ask, nullptr);
    ask->setTextValue("flare/nowhere");
    ask->accept();
  });
  press(QKeySequence(Qt::CTRL | Qt::Key_L));
  EXPECT_EQ(centrePath(), (Path{"flare", "vis", "operator", "layout"}));
  EXPECT_TRUE(window->statusBar()->currentMessage().contains("\"flare\" has no child \"nowhere\""))
      << window->statusBar()->currentMessage().toStdString();

  refocus();
  press(QKeySequence(Qt::Key_F11));
  EXPECT_TRUE(window->isFullScreen());
  press(QKeySequence(Qt::Key_F11));
  EXPECT_FALSE(window->isFullScreen());
}

TEST_F(ViewerMenu, F1ListsEveryKeyOfTheTableInAListThatFitsTheScreen) {
  QString shown;
  QRect frame;
  bool scrolls = false;  // or fits
  whenModal([&](QWidget* dialog) {
    auto* list = dialog->findChild<QTextBrowser*>();
    ASSERT_NE(list, nullptr);
    shown = list->toPlainText();
    frame = dialog->frameGeometry();
    // Either the whole list is in view, or it scrolls.
    scrolls = list->verticalScrollBar()->maximum() > 0 ||
              list->document()->size().height() <= list->viewport()->height() + 1;
    static_cast<QDialog*>(dialog)->reject();
  });
  press(QKeySequence(Qt::Key_F1));
  ASSERT_FALSE(shown.isEmpty());
  for (const KeyTable::Row& row : KeyTable::rows()) {
    EXPECT_TRUE(shown.contains(QString::fromUtf8(row.keys))) << row.keys;
    EXPECT_TRUE(shown.contains(QString::fromUtf8(row.action))) << row.action;
  }
  // Never taller than the screen: what does not fit scrolls.
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_LE(frame.height(), screen.height());
  EXPECT_TRUE(scrolls) << "a list cut off at " << frame.height() << " px";
}

TEST_F(ViewerMenu, ExportAddsTheChosenFiltersExtensionToANameWithout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* name;
    const char* filter;
    const char* written;
  } cases[] = {{"view", "JPEG (*.jpg *.jpeg)", "view.jpg"},
               {"plain", "PNG (*.png)", "plain.png"},
               {"kept.jpeg", "PNG (*.png)", "kept.jpeg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = dir.filePath(c.name);
    const QString filter = c.filter;
    whenModal([name, filter](QWidget* dialog) {
      auto* ask = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(ask, nullptr);
      // As the user does: the type chosen, the name typed, Save.
      ask->selectNameFilter(filter);
      ask->setDirectory(QFileInfo(name).absolutePath());
      auto* typed = ask->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(typed, nullptr);
      typed->setText(QFileInfo(name).fileName());
      static_cast<QDialog*>(ask)->accept();
    });
    press(QKeySequence(Qt::CTRL | Qt::Key_E));
    const QImage written(dir.filePath(c.written));
    EXPECT_FALSE(written.isNull()) << "no picture at " << c.written;
    EXPECT_EQ(written.size(), viewer.widget()->size());
    refocus();
  }
  EXPECT_EQ(MainWindow::exportPath("a.b/view", "JPEG (*.jpg *.jpeg)"), "a.b/view.jpg");
  EXPECT_EQ(MainWindow::exportPath("", "PNG (*.png)"), "") << "cancelled";
}

TEST_F(ViewerMenu, ADarkDesktopGivesADarkViewWithLightTextsAndTheNavigatorsColours) {
  const QPalette light = QApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(35, 35, 35));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  QApplication::setPalette(dark);
  QApplication::processEvents();
  const QImage frame = viewer.widget()->grabFrame();
  QApplication::setPalette(light);
  QApplication::processEvents();
  ASSERT_FALSE(frame.isNull());
  const int W = frame.width(), H = frame.height();
  // The background (under the veil of the same colour) is the palette's base.
  const QColor corner = frame.pixelColor(W - 3, 3);
  EXPECT_LT(corner.lightness(), 60) << corner.name().toStdString();
  // "Depth :" and the level numbers, on that background, are light.
  unsigned light_text = 0;
  for (int y = H - 40; y < H; ++y)
    for (int x = 0; x < W; ++x) light_text += frame.pixelColor(x, y).lightness() > 170;
  EXPECT_GT(light_text, 30u);
  // The depth bar keeps its green for the centre's level (the root): box 0,
  // in widget rows 530 to 560 at 600 pixels high, from x = 5 % of the width.
  const QColor box = frame.pixelColor(W / 10, H - 55 * H / 600);
  EXPECT_GT(box.green(), box.red() + 60) << box.name().toStdString();
  EXPECT_GT(box.green(), box.blue() + 60) << box.name().toStdString();
  // Back on a light desktop, the white view again.
  EXPECT_GT(viewer.widget()->grabFrame().pixelColor(W - 3, 3).lightness(), 230);
}

TEST(ViewerKeysDocumentation, TheReadmeListsTheKeyTableRowByRow) {
  QFile file(VORNIS_SOURCE_DIR "/README.md");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  std::vector<std::string> rows;
  bool inside = false;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    if (line.trimmed() == "| key | action |") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (!line.startsWith('|')) break;
    if (line.startsWith("| ---")) continue;
    rows.push_back(line.toStdString());
  }
  std::vector<std::string> expected;
  for (const KeyTable::Row& row : KeyTable::rows())
    expected.push_back(std::string("| ") + row.keys + " | " + row.action + " |");
  EXPECT_EQ(rows, expected);
}

}  // namespace
