/*
 * Shows a load's progress in a dialog, on a stream or on both, and carries a cancel back to the
 * loader. phase() names the work and resets the percentage, progress() decides whether a report is
 * worth showing, and show() writes it and lets Qt handle a press on Cancel, which the returned
 * state then tells.
 */
#include "LoadProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace vornis {

LoadProgress::LoadProgress(std::ostream& out) : out(&out) {
  sinceEvents.start();
}

LoadProgress::LoadProgress(QWidget* parent) {
  dialog = new QProgressDialog(QString(), QCoreApplication::translate("LoadProgress", "Cancel"), 0,
                               100, parent);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setMinimumDuration(500);
  // The phases share one dialog: reaching 100 in one must not close or reset it for the next.
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  sinceEvents.start();
}

LoadProgress::~LoadProgress() {
  delete dialog;
}

void LoadProgress::phase(const std::string& name) {
  current = name;
  lastPercent = -1;
  if (out) *out << "vornis: " << name << std::endl;
  show(0);
}

ProgressState LoadProgress::progress(unsigned long step, unsigned long maxStep) {
  // The text importers report from their first byte on, once the file is read: that is parsing.
  if (current == "reading") phase("parsing");
  // A total of zero counts as done; 1 of 3 gives 33.
  const int percent = maxStep == 0 ? 100 : static_cast<int>(100.0 * step / maxStep);
  // Going from 19 to 20 is shown as a new tenth; 20 to 29 is not, unless a dialog has gone over 50
  // ms without handling events.
  if (percent / 10 != lastPercent / 10 || (dialog && sinceEvents.elapsed() > 50)) show(percent);
  return state();
}

void LoadProgress::show(int percent) {
  if (out && percent / 10 != lastPercent / 10 && percent > 0)
    *out << "vornis: " << current << " " << percent << "%" << std::endl;
  lastPercent = percent;
  if (!dialog) return;
  dialog->setLabelText(QString::fromStdString(current));
  dialog->setValue(percent);
  // Lets the dialog appear and its cancel button be pressed.
  QCoreApplication::processEvents();
  sinceEvents.restart();
  if (dialog->wasCanceled()) cancel();
}

ProgressState LoadProgress::poll() {
  if (dialog) {
    QCoreApplication::processEvents();
    sinceEvents.restart();
    if (dialog->wasCanceled()) cancel();
  }
  return state();
}

void LoadProgress::finish() {
  if (dialog) dialog->close();
  if (out) *out << "vornis: done" << std::endl;
}

}  // namespace vornis
