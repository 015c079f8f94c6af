// A component that throws stops its interactor, not the host: the exception
// is caught where the host calls the component, reported once with the
// interactor's name, the interactor gets no more events, and the view says
// so through a queued signal on which the interactor can be replaced.
#include <gtest/gtest.h>
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/GlMainView.h>
#include <vornis/GlMainWidget.h>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include "GuiTestSupport.h"

using namespace vornis;

namespace {

enum class Stage { None, Event, Compute, Draw, EventWithNonStandardThrow };

// Counts the calls it gets and throws at the chosen stage.
class Component : public GLInteractorComponent {
 public:
  explicit Component(Stage throwAt = Stage::None) : throwAt(throwAt) {}
  ~Component() override { ++*deleted; }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress) return false;
    ++presses;
    lastWatched = watched;
    if (throwAt == Stage::Event) throw std::runtime_error("bad press");
    if (throwAt == Stage::EventWithNonStandardThrow) throw 42;
    return false;
  }
  bool compute(GlMainWidget*) override {
    ++computes;
    if (throwAt == Stage::Compute) throw std::logic_error("bad compute");
    return false;
  }
  bool draw(GlMainWidget*) override {
    ++draws;
    if (throwAt == Stage::Draw) throw std::out_of_range("bad draw");
    return false;
  }
  void clear() override { ++clears; }

  Stage throwAt;
  int presses = 0, computes = 0, draws = 0, clears = 0;
  QObject* lastWatched = nullptr;
  std::shared_ptr<int> deleted = std::make_shared<int>(0);
};

class Composite : public GLInteractorComposite {
 public:
  Composite() : GLInteractorComposite(QIcon(), "Faulty") {}
  bool isCompatible(const std::string&) const override { return true; }
  void construct() override {}
  VORNIS_PLUGIN_INFORMATION("FaultyInteractor", "", "", "", "", "1.0")
};

class TestView : public GlMainView {
 public:
  std::string name() const override { return "Test view"; }
  void setGraph(Graph* g) override { shown = g; }
  Graph* graph() const override { return shown; }
  Graph* shown = nullptr;
};

void press(QWidget* widget) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &e);
}

// Drives the widget through the stage that throws: a press, or a frame.
void provoke(Stage stage, GlMainWidget* widget) {
  if (stage == Stage::Event || stage == Stage::EventWithNonStandardThrow)
    press(widget);
  else
    widget->draw();
}

struct FailureCase {
  const char* name;
  Stage stage;
  const char* what;  // in the report
};

class InteractorFailure : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    guitest::ensureApplication();
    owned = std::make_unique<TestView>();
    widget = view().getGlMainWidget();
    widget->resize(120, 90);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QApplication::processEvents();
  }

  void TearDown() override { owned.reset(); }
  TestView& view() { return *owned; }

  std::unique_ptr<TestView> owned;
  GlMainWidget* widget = nullptr;
};

}  // namespace

TEST_P(InteractorFailure, IsCaughtReportedOnceAndStopsTheInteractor) {
  const FailureCase& c = GetParam();
  auto* interactor = new Composite;
  auto* healthy = new Component;
  auto* faulty = new Component;
  interactor->push_back(healthy);
  interactor->push_back(faulty);  // pushed last: asked first
  view().setInteractor(interactor);
  QApplication::processEvents();
  QSignalSpy failed(&view(), &View::interactorFailed);
  faulty->throwAt = c.stage;
  faulty->presses = faulty->computes = faulty->draws = healthy->presses = 0;

  testing::internal::CaptureStderr();
  provoke(c.stage, widget);
  provoke(c.stage, widget);  // a second try reaches nothing and reports nothing
  press(widget);
  widget->draw();
  const std::string report = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(interactor->hasFailed());
  EXPECT_EQ(report.find("FaultyInteractor"), report.rfind("FaultyInteractor")) << report;
  EXPECT_NE(report.find("FaultyInteractor"), std::string::npos) << report;
  EXPECT_NE(report.find(c.what), std::string::npos) << report;
  // Only the first call threw; nothing of the interactor ran after it.
  const int faultyCalls = faulty->presses + faulty->computes + faulty->draws;
  const int expectedCalls = c.stage == Stage::Draw ? 2 : 1;  // a draw comes after a compute
  EXPECT_EQ(faultyCalls, expectedCalls) << "presses " << faulty->presses << ", computes "
                                        << faulty->computes << ", draws " << faulty->draws;
  EXPECT_EQ(healthy->presses, 0);

  // The view tells once the failing call is over, so the slot may replace
  // the interactor by another and delete the failed one.
  EXPECT_EQ(failed.count(), 0);
  Composite replacement;
  auto* successor = new Component;
  replacement.push_back(successor);
  const std::shared_ptr<int> faultyDeleted = faulty->deleted;
  QObject::connect(&view(), &View::interactorFailed, [&] {
    view().setInteractor(&replacement);
    delete interactor;
  });
  QApplication::processEvents();
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), "FaultyInteractor");
  EXPECT_TRUE(failed.at(0).at(1).toString().contains(c.what));
  EXPECT_EQ(*faultyDeleted, 1);
  EXPECT_EQ(view().currentInteractor(), &replacement);
  press(widget);
  EXPECT_EQ(successor->presses, 1);
  view().setInteractor(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, InteractorFailure,
    ::testing::Values(FailureCase{"event", Stage::Event, "eventFilter threw: bad press"},
                      FailureCase{"compute", Stage::Compute, "compute threw: bad compute"},
                      FailureCase{"draw", Stage::Draw, "draw threw: bad draw"},
                      FailureCase{"non_standard", Stage::EventWithNonStandardThrow,
                                  "eventFilter threw: an exception of unknown type"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The filters standing for the components hand them the widget as the
// watched object, in push-order semantics, and a failed interactor is still
// cleared and unbound when it is taken off the view.
TEST(InteractorFilters, ComponentsSeeTheWidgetAndAFailedOneIsStillCleared) {
  guitest::ensureApplication();
  TestView view;
  Composite interactor;
  auto* first = new Component;
  auto* second = new Component(Stage::Event);
  interactor.push_back(first);
  interactor.push_back(second);
  view.setInteractor(&interactor);
  testing::internal::CaptureStderr();
  press(view.getGlMainWidget());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(second->lastWatched, view.getGlMainWidget());
  EXPECT_EQ(first->presses, 0);  // the failure stopped the interactor before first was asked
  view.setInteractor(nullptr);
  EXPECT_EQ(first->clears, 1);
  EXPECT_EQ(second->clears, 1);
  EXPECT_EQ(second->view(), nullptr);

  // A healthy composite: both are asked, last pushed first, with the widget.
  Composite healthy;
  auto* a = new Component;
  auto* b = new Component;
  healthy.push_back(a);
  healthy.push_back(b);
  view.setInteractor(&healthy);
  press(view.getGlMainWidget());
  EXPECT_EQ(a->presses, 1);
  EXPECT_EQ(b->presses, 1);
  EXPECT_EQ(a->lastWatched, view.getGlMainWidget());
  // One component taken off the widget keeps its place in the composite.
  healthy.stopFiltering(b);
  press(view.getGlMainWidget());
  EXPECT_EQ(a->presses, 2);
  EXPECT_EQ(b->presses, 1);
  view.setInteractor(nullptr);
}
