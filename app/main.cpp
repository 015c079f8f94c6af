// The viewer: loads the interactor plugins, opens a tree, shows it in the
// hierarchy view "Coravel" with an interactor, in a window or headless.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <vornis/CoravelView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/PluginLister.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <nlohmann/json.hpp>

#include "FolderWatch.h"
#include "HeadlessDisplay.h"
#include "InteractorCatalog.h"
#include "LoadProgress.h"
#include "MainWindow.h"
#include "NavigationHistory.h"
#include "PluginDirectory.h"
#include "SavedPlace.h"
#include "ScriptRunner.h"
#include "SessionPlaces.h"
#include "SessionStats.h"
#include "ViewKeys.h"
#include "ViewPalette.h"
#include "Viewer.h"
#include "ViewerActions.h"
#include "ViewerOptions.h"
#include "WindowBackground.h"

using namespace vornis;

namespace {

constexpr int EXIT_NO_DISPLAY = 1;  // the environment: no display, no X server
constexpr int EXIT_BAD_INPUT = 2;   // arguments, input file or script

bool hasEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Chooses the Qt platform before QApplication exists. Without a display,
// listing plugins needs no screen at all, and headless rendering gets a
// private X server (QGLWidget needs GLX, which "offscreen" does not give).
bool prepareDisplay(const ViewerOptions& options, HeadlessDisplay& display) {
  const bool hasScreen =
      hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY") || hasEnv("QT_QPA_PLATFORM");
  if (options.headless) {
    std::string error;
    if (!display.ensure(options.width, options.height, error)) {
      std::cerr << "vornis: " << error << '\n';
      return false;
    }
    if (display.started() && !hasEnv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  if (options.listPlugins && !hasScreen) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
  }
  if (!hasScreen) {
    std::cerr << "vornis: no display (set DISPLAY, or use --headless)\n";
    return false;
  }
  // Qt's X platform aborts the process when the server does not answer: ask first.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool x11 = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0;
  std::string reason;
  if (x11 && hasEnv("DISPLAY") && !HeadlessDisplay::reachable(std::getenv("DISPLAY"), reason)) {
    std::cerr << "vornis: " << reason << " (check DISPLAY, or use --headless)\n";
    return false;
  }
  return true;
}

void listPlugins() {
  const PluginLister& lister = PluginLister::instance();
  for (const std::string& name : lister.availablePlugins()) {
    const PluginInformation* info = lister.pluginInformation(name);
    if (!info) continue;
    std::cout << info->name << '\t' << info->group << '\t' << info->release << '\n';
  }
}

std::string chooseInteractor(const ViewerOptions& options, const Viewer& viewer) {
  if (!options.interactor.empty()) return options.interactor;
  const std::string best =
      InteractorCatalog::best(InteractorCatalog::compatible(viewer.view().name()));
  return best.empty() ? InteractorCatalog::fallbackName() : best;
}

// Headless: a real X window that is never mapped on screen, so the GL
// context, resize events and the scene's viewport behave as in a window;
// frames are read back off screen.
void showHeadless(GlMainWidget* widget, const ViewerOptions& options) {
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->resize(options.width, options.height);
  widget->show();
  QCoreApplication::processEvents();
}

// Headless frames come from a window that is never exposed; Qt's warnings
// about that, and about a session without XDG_RUNTIME_DIR, say nothing useful.
QtMessageHandler defaultHandler = nullptr;
void quietHeadlessMessages(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type == QtWarningMsg &&
      (message.contains(QLatin1String("non-exposed window")) ||
       message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))))
    return;
  defaultHandler(type, context, message);
}

// Keeps the OpenGL driver (Mesa's */dri/*_dri.so) loaded until the process
// ends. It is unloaded when the X connection closes at exit otherwise, and the
// few bytes it never frees are then reported by the leak checker of sanitizer
// builds against an unknown module, which no suppression can name.
void pinGlDriver() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* path = info->dlpi_name;
        const size_t length = path ? std::strlen(path) : 0;
        if (length > 7 && std::strstr(path, "/dri/") &&
            std::strcmp(path + length - 7, "_dri.so") == 0)
          dlopen(path, RTLD_NOW | RTLD_NOLOAD);  // one more reference, never released
        return 0;
      },
      nullptr);
}

// Pins the driver when it goes out of scope: after the view is gone and
// before the application closes the X connection.
struct GlDriverPin {
  ~GlDriverPin() { pinGlDriver(); }
};

void printStats(const Viewer& viewer, double firstFrameMs, const SessionStats& session) {
  const nlohmann::ordered_json stats = {
      {"load", viewer.loadMs()},     {"bind", viewer.bindMs()},
      {"layout", viewer.layoutMs()}, {"activate", viewer.activateMs()},
      {"firstFrame", firstFrameMs},  {"frames", session.frames()},
      {"inputs", session.inputs()},  {"recentres", session.recentres()}};
  std::cout << stats.dump() << std::endl;
}

// Ends the process once every result is out. Freeing a tree of millions of
// nodes element by element takes longer than the last frame did, and the
// system takes the whole address space back at once: so the viewer stops its
// private X server, if it started one, and leaves without destroying the
// rest. Builds that check for leaks (sanitizers) take the ordinary way, so
// that the checker still sees what is left at exit.
#if defined(__SANITIZE_ADDRESS__)
#define VORNIS_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VORNIS_LEAK_CHECKED 1
#endif
#endif

int leave(int status, HeadlessDisplay& display) {
#ifdef VORNIS_LEAK_CHECKED
  (void)display;
  return status;
#else
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  display.stop();
  std::_Exit(status);
#endif
}

// Headless and without progress to show, the input is read on a thread of
// its own while the application, the plugins and the view's OpenGL context
// are set up, none of which needs the tree: the first picture comes sooner
// by the shorter of the two. Progress is shown by the GUI thread, so a run
// that shows it (a window, a terminal, --progress) reads in turn.
std::future<Viewer::Import> readEarly(const ViewerOptions& options) {
  if (!options.headless || options.listPlugins || options.input.empty() || options.progress ||
      isatty(STDERR_FILENO))
    return {};
  return std::async(std::launch::async, [path = options.input, import = options.import] {
    return Viewer::read(path, nullptr, import);
  });
}

// Headless progress goes to standard error when a person watches it, or when asked.
std::unique_ptr<LoadProgress> makeProgress(const ViewerOptions& options) {
  if (!options.headless) {
    auto dialog = std::make_unique<LoadProgress>(static_cast<QWidget*>(nullptr));
    // In a window --progress reports on standard error as well.
    if (options.progress) dialog->alsoReportTo(std::cerr);
    return dialog;
  }
  if (options.progress || isatty(STDERR_FILENO)) return std::make_unique<LoadProgress>(std::cerr);
  return nullptr;
}

// Where the navigator starts: the node --goto names; else, in a window, where
// the last session left this input (unless --at-root); else the root. The
// camera jumps there; the history starts there. Scripts start at the root
// (or --goto), so that they do the same in every session.
bool startWhere(const ViewerOptions& options, Viewer& viewer, bool inWindow, std::string& error) {
  SavedPlace place;
  if (!options.gotoPath.empty()) {
    const node target = ViewerActions::find(viewer, options.gotoPath, error);
    if (!target.isValid()) {
      error = "--goto " + options.gotoPath + ": " + error;
      return false;
    }
    place = SavedPlace::ofNode(viewer, target);
    if (!place.restore(viewer)) {
      error = "--goto " + options.gotoPath + ": the interactor " + viewer.interactorName() +
              " does not navigate";
      return false;
    }
  } else if (inWindow && options.script.empty() && !options.atRoot) {
    place = SessionPlaces::load(viewer.inputPath());
    place.restore(viewer);
  }
  viewer.history().restart();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ViewerOptions options;
  std::string error;
  if (!ViewerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "vornis: " << error << "\nTry 'vornis --help'.\n";
    return EXIT_BAD_INPUT;
  }
  if (options.help) {
    std::cout << ViewerOptions::usage();
    return 0;
  }
  if (options.version) {
    std::cout << ViewerOptions::versionText();
    return 0;
  }
  HeadlessDisplay display;  // outlives the application, which talks to it
  if (!prepareDisplay(options, display)) return EXIT_NO_DISPLAY;
  if (options.headless || options.listPlugins)
    defaultHandler = qInstallMessageHandler(quietHeadlessMessages);
  // Started once Qt's messages have their handler: the read may report through it.
  std::future<Viewer::Import> early = readEarly(options);
  // The view's GL widget is a native window; its siblings (tool bar, menus,
  // status bar, docks) stay painted into the window's own, which has a
  // background (WindowBackground) from the moment it is mapped.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vornis"));
  QApplication::setOrganizationName(QStringLiteral("vornis"));  // ~/.config/vornis/vornis.conf
  GlDriverPin driverPin;

  const std::string pluginDir =
      options.pluginDir.empty()
          ? PluginDirectory::defaultDirectory(QCoreApplication::applicationDirPath().toStdString())
          : options.pluginDir;
  PluginDirectory::load(pluginDir, std::cerr);
  if (options.listPlugins) {
    listPlugins();
    return 0;
  }
  QtGlSceneZoomAndPanAnimator::setDurationScale(options.animationScale);

  Viewer viewer;
  viewer.setGrouping(options.group, options.width);
  viewer.setLayout(options.layout, error);
  std::unique_ptr<LoadProgress> progress = makeProgress(options);
  const bool shown = early.valid()
                         ? viewer.show(early.get(), options.input, error)
                         : viewer.open(options.input, error, progress.get(), options.import);
  if (!shown) {
    std::cerr << error << '\n';
    return EXIT_BAD_INPUT;
  }
  viewer.reportSkipped(std::cerr);
  // A phylogram of a tree without lengths is drawn by levels: said, not fatal.
  if (options.layout.kind == LayoutChoice::Kind::PHYLOGRAM && !viewer.setLayout(options.layout, error))
    std::cerr << "vornis: " << viewer.fileName() << ": " << error << '\n';
  if ((!options.weight.empty() && !viewer.setWeight(options.weight, error)) ||
      (!options.sortBy.empty() && !viewer.sortBy(options.sortBy, error)) ||
      (!options.colorBy.empty() && !viewer.colorBy(options.colorBy, error))) {
    std::cerr << "vornis: " << error << '\n';
    return EXIT_BAD_INPUT;
  }
  // Before the interactor: it then sees a re-centring request first.
  SessionStats session(viewer.widget());
  if (!viewer.activate(chooseInteractor(options, viewer), error)) {
    std::cerr << "vornis: " << error << '\n';
    return EXIT_BAD_INPUT;
  }

  std::unique_ptr<MainWindow> window;
  GlMainWidget* widget = viewer.widget();
  if (options.headless) {
    showHeadless(widget, options);
  } else {
    // Sized before it is mapped: the view's first frames are at their final size.
    window = std::make_unique<MainWindow>(viewer);
    // Never a black window while the first frames are painted: the window
    // in its palette's colour, the view in the tree's background.
    WindowBackground::set(window.get(), window->palette().color(QPalette::Window));
    WindowBackground::set(widget, ViewPalette::isDark(window->palette())
                                      ? window->palette().color(QPalette::Base)
                                      : QColor(Qt::white));
    widget->setMinimumSize(options.width, options.height);
    window->adjustSize();
    window->show();
    QCoreApplication::processEvents();
    widget->setMinimumSize(1, 1);
    widget->draw();
  }

  if (!window) ViewPalette::apply(viewer, QApplication::palette());
  if (!startWhere(options, viewer, window != nullptr, error)) {
    std::cerr << "vornis: " << error << '\n';
    return leave(EXIT_BAD_INPUT, display);
  }
  std::unique_ptr<FolderWatch> watch;
  if (options.watch) {
    watch = std::make_unique<FolderWatch>(viewer);
    QObject::connect(watch.get(), &FolderWatch::changed, watch.get(), [&viewer, &watch] {
      viewer.keys().refresh();
      watch->follow();
    });
  }

  session.start();
  if (progress) progress->phase("first frame");
  QElapsedTimer frame;
  frame.start();
  const QImage first = widget->grabFrame();
  const double firstFrameMs = frame.nsecsElapsed() / 1e6;
  if (progress) progress->finish();
  progress.reset();
  if (first.isNull()) std::cerr << "vornis: warning: no OpenGL context, nothing rendered\n";

  // A script is a whole session, in a window as well as headless.
  int status = 0;
  if (!options.script.empty()) {
    ScriptRunner runner(viewer, std::cout);
    if (!runner.runFile(options.script, error)) {
      std::cerr << error << '\n';
      status = EXIT_BAD_INPUT;
    }
  } else if (!options.headless) {
    status = QApplication::exec();
  }
  if (options.stats) printStats(viewer, firstFrameMs, session);
  return leave(status, display);
}
