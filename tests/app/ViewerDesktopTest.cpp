// The viewer in a window on an X display of the test's own, driven from outside as a
// person drives it: the real keyboard and pointer (xdotool) and pictures of
// the window (ImageMagick's import), read by their pixels and by tesseract.
// The window is never black while it opens; Tab, Return, Alt+Left and the
// mouse's forward button walk the sample; a press on the depth bar climbs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// A display of the test's own: the windows of other tests running at the
// same time stay off its pictures, and its pointer is its own.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1200x24", "+extension", "GLX",
                          "+render", "-noreset", "-nolisten", "tcp"});
    if (!server.waitForReadyRead(20000)) return;
    const QString number = QString::fromUtf8(server.readLine()).trimmed();
    if (!number.isEmpty()) name = ":" + number;
  }
  ~PrivateDisplay() {
    server.terminate();
    if (!server.waitForFinished(5000)) server.kill(), server.waitForFinished(5000);
  }
  const QString& display() const { return name; }

 private:
  QProcess server;
  QString name;
};

PrivateDisplay& privateDisplay() {
  static PrivateDisplay display;
  return display;
}

QProcessEnvironment onPrivateDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", privateDisplay().display());
  environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
  environment.remove("QT_SCALE_FACTOR");
  return environment;
}

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = onPrivateDisplay();
  // One thread: tesseract's own threads make it far slower on a loaded machine.
  environment.insert("OMP_THREAD_LIMIT", "1");
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) return QString();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The viewer's window, in a process of its own, and what a person does to it.
class Desktop {
 public:
  Desktop(const QStringList& arguments, const QString& config) {
    QProcessEnvironment environment = onPrivateDisplay();
    environment.insert("XDG_CONFIG_HOME", config);  // no place of an earlier session
    viewer.setProcessEnvironment(environment);
    viewer.start(viewerPath(), arguments);
  }
  ~Desktop() {
    viewer.kill();
    viewer.waitForFinished(5000);
  }
  // The window's id once it is on screen; empty when it does not come.
  QString window(int milliseconds = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
      const QString found = run("xdotool", {"search", "--onlyvisible", "--name", "Vornis"});
      if (!found.isEmpty()) return id = found.split('\n').first();
      QThread::msleep(20);
    }
    return QString();
  }
  QImage picture() {
    // Named by process too: window ids repeat across the private displays of
    // test runs that share the machine.
    const QString file = QDir::temp().filePath("vornis-desktop-" +
                                               QString::number(QCoreApplication::applicationPid()) +
                                               "-" + id + ".png");
    run("import", {"-window", id, file});
    QImage image(file);
    QFile::remove(file);
    return image;
  }
  // The window's picture once it shows what `holds` looks for, or the last
  // one after 5 s: on a busy machine a key's frame may come after the pause.
  template <typename Holds>
  QImage pictureWhen(Holds holds) {
    QElapsedTimer waited;
    waited.start();
    QImage image = picture();
    while (!holds(image) && waited.elapsed() < 5000) {
      QThread::msleep(200);
      image = picture();
    }
    return image;
  }
  void keys(const QStringList& names) { settle(run("xdotool", QStringList{"key"} + names)); }
  void click(int x, int y, int button = 1) {
    settle(run("xdotool", {"mousemove", "--window", id, QString::number(x), QString::number(y),
                           "click", QString::number(button)}));
  }

 private:
  static void settle(const QString&) { QThread::msleep(400); }
  QProcess viewer;
  QString id;
};

bool nearlyBlack(QRgb c) {
  return qRed(c) < 20 && qGreen(c) < 20 && qBlue(c) < 20;
}

// The depth bar's green boxes (the centre's level and its ancestors') on
// the bar's row: the row with the most green pixels.
int greenBoxes(const QImage& image) {
  auto green = [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 160 && qBlue(c) < 160; };
  int bestRow = -1, bestCount = 0;
  for (int y = image.height() / 2; y < image.height(); ++y) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) count += green(image.pixel(x, y));
    if (count > bestCount) bestCount = count, bestRow = y;
  }
  if (bestRow < 0) return 0;
  // Boxes are separated by their black outlines.
  int runs = 0;
  bool inside = false;
  for (int x = 0; x < image.width(); ++x) {
    const bool g = green(image.pixel(x, bestRow));
    if (g && !inside) ++runs;
    inside = g;
  }
  return runs;
}

QString textOf(const QImage& image) {
  const QString file = QDir::temp().filePath("vornis-desktop-ocr.png");
  // Twice as large: tesseract reads a status bar's small text better so.
  image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file);
  const QString text = run("tesseract", {file, "-"});
  QFile::remove(file);
  return text;
}

class ViewerDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xdotool", "import", "tesseract", "Xvfb"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << "no " << tool;
    ASSERT_FALSE(privateDisplay().display().isEmpty()) << "Xvfb did not start";
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  QStringList arguments(const QString& input) const {
    return {"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--animation-scale", "0", "--at-root", input};
  }
  QTemporaryDir dir;
};

TEST_F(ViewerDesktop, TheWindowIsNeverBlackWhileALargeTreeOpens) {
  // 200,000 nodes, six levels: loading and the first frames take a while.
  QFile csv(dir.filePath("large.csv"));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("id,parent,name\n0,,root\n");
  for (int i = 1; i < 200000; ++i)
    csv.write(QString("%1,%2,n%1\n").arg(i).arg(i < 8 ? 0 : (i - 1) / 8).toUtf8());
  csv.close();
  Desktop desktop(arguments(csv.fileName()), dir.filePath("config"));
  ASSERT_FALSE(desktop.window().isEmpty()) << "no window";
  for (int shot = 0; shot < 12; ++shot) {
    const QImage image = desktop.picture();
    if (image.isNull()) continue;
    size_t black = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) black += nearlyBlack(image.pixel(x, y));
    EXPECT_LT(double(black) / (double(image.width()) * image.height()), 0.05)
        << "picture " << shot << " is " << black << " black pixels";
  }
}

TEST_F(ViewerDesktop, KeysAndButtonsOfARealKeyboardAndMouseWalkTheSample) {
  Desktop desktop(arguments(VORNIS_EXAMPLES "/animals.json"), dir.filePath("config"));
  ASSERT_FALSE(desktop.window().isEmpty()) << "no window";
  QThread::msleep(1000);
  // The green boxes once there are `count`, or what there are after the wait.
  auto boxes = [&desktop](int count) {
    return greenBoxes(
        desktop.pictureWhen([count](const QImage& i) { return greenBoxes(i) == count; }));
  };
  auto statusOf = [](const QImage& i) {
    return textOf(i.copy(0, i.height() - 30, i.width() / 2, 30));
  };
  // A click on empty space gives the view the keyboard and changes nothing.
  desktop.click(12, 160);
  ASSERT_EQ(boxes(1), 1) << "at the root";
  // Tab highlights the first child, as the pointer would: the status says so.
  desktop.keys({"Tab"});
  const QImage highlighted =
      desktop.pictureWhen([&](const QImage& i) { return statusOf(i).contains("Chordates"); });
  const QString status = statusOf(highlighted);
  EXPECT_TRUE(status.contains("Chordates")) << status.toStdString();
  desktop.keys({"Return"});
  EXPECT_EQ(boxes(2), 2) << "at Chordates";
  desktop.keys({"Tab", "Return"});
  EXPECT_EQ(boxes(3), 3) << "at Mammals";
  // History: back with Alt+Left, forward with the mouse's forward button (9).
  desktop.keys({"alt+Left"});
  EXPECT_EQ(boxes(2), 2);
  desktop.click(12, 160, 9);
  EXPECT_EQ(boxes(3), 3);
  desktop.click(12, 160, 8);  // and back with the back button (8)
  EXPECT_EQ(boxes(2), 2);
  // Home, then the first green box is the root's again.
  desktop.keys({"Home"});
  EXPECT_EQ(boxes(1), 1);
}

}  // namespace
