#pragma once
#include <QApplication>

namespace vornis::testsupport {

/// The process's QApplication, created on first use and never destroyed
/// (widgets of static fixtures may outlive main). GUI tests need one.
QApplication& testApplication();

}  // namespace vornis::testsupport
