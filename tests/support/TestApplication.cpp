/*
 * Hands out the QApplication that already exists, or else builds one.
 */
#include "TestApplication.h"

namespace vornis::testsupport {

QApplication& testApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  // Qt keeps references to argc and argv, so they must outlive the application.
  static int argc = 1;
  static char name[] = "vornis-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace vornis::testsupport
