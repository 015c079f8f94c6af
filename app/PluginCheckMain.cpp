// vornis-plugin-check LIBRARY: the child process in which the viewer tries
// a plugin library before loading it into itself. It loads the library as
// the viewer would (with an application object, on the offscreen platform),
// then creates each interactor it registers, asks it about the view
// "Coravel" and constructs it, so that a library that crashes, aborts, exits,
// hangs or throws at any of these steps takes only this process down and is
// refused. The report goes to file descriptor 3 (see PluginCheck).
#include <sys/resource.h>
#include <unistd.h>
#include <vornis/Interactor.h>
#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <vornis/internal/ExceptionText.h>
#include <vornis/internal/PluginCheck.h>
#include <QApplication>
#include <exception>
#include <iostream>
#include <memory>

using namespace vornis;

namespace {

// "" when the interactor answers every call the viewer makes before use.
std::string tryInteractor(const std::string& name) {
  std::unique_ptr<Interactor> interactor(
      PluginLister::instance().getPluginObject<Interactor>(name, nullptr));
  if (!interactor) return "";
  const char* step = "isCompatible";
  try {
    interactor->isCompatible(names::CORAVEL_VIEW);
    step = "priority";
    interactor->priority();
    step = "construct";
    interactor->construct();
    step = "its destructor";
    interactor.reset();
  } catch (...) {
    interactor.release();  // half made: leaving it is safer than deleting it
    return std::string("throws in ") + step + ": " + exceptionText(std::current_exception());
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vornis-plugin-check LIBRARY (run by the viewer)\n";
    return 2;
  }
  // A library that crashes here is reported, not dumped.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int status = PluginCheck::runInChild(argv[1], tryInteractor);
  // The library's static destructors, and the leak check at exit of
  // sanitizer builds, are not part of the check.
  std::cout.flush();
  _exit(status);
}
