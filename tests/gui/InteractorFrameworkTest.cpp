/*
 * Checks how a composite interactor is bound to a view, installed on the view's widget, given
 * events and taken off again. Components that write to a shared journal are pushed into a
 * composite, setInteractor hands the composite to a view, and the journal then shows what was
 * called and in which order. The tests clear the journal between phases, so that an exact
 * comparison covers just the step in question. Presses are sent synchronously, so their entries
 * are complete when the call returns. Lifetime is checked too: the composite deletes its
 * components, and view and interactor may go in either order.
 */
#include <gtest/gtest.h>
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/GlMainView.h>
#include <vornis/GlMainWidget.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>
#include "GuiTestSupport.h"

using namespace vornis;

namespace {

// Records what the framework does to it in a shared journal.
class Recorder : public GLInteractorComponent {
 public:
  Recorder(std::string name, std::vector<std::string>& journal, bool consume = false)
      : name(std::move(name)), journal(journal), consume(consume) {}
  // Writes to the journal even during destruction, so the vector must outlive the recorder. The
  // tests declare it before the view and the interactor, since locals are destroyed in reverse
  // order.
  ~Recorder() override { journal.push_back(name + ":deleted"); }
  void init() override { journal.push_back(name + ":init"); }
  void clear() override { journal.push_back(name + ":clear"); }
  // Called with null on unbinding, which is journaled as ":noview".
  void viewChanged(View* v) override {
    journal.push_back(name + (v ? ":view" : ":noview"));
    EXPECT_EQ(view(), v);  // view() already answers the new view
  }
  bool compute(GlMainWidget*) override {
    journal.push_back(name + ":compute");
    return false;
  }
  // The name decides the answer: just "b" returns true, so a test can tell whether the composite
  // passes on a single component's true.
  bool draw(GlMainWidget*) override {
    journal.push_back(name + ":draw");
    return name == "b";
  }
  // Journals presses alone, so paint, show or resize events can't disturb exact comparisons.
  // Returning true makes Qt stop there: neither the filters installed earlier nor the widget
  // itself get the event.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress) return false;
    journal.push_back(name + ":press");
    return consume;
  }

 private:
  std::string name;
  std::vector<std::string>& journal;
  bool consume;
};

// A plain component: no compute or draw of its own.
class PlainComponent : public InteractorComponent {
  Q_OBJECT
};

class TestInteractor : public GLInteractorComposite {
 public:
  TestInteractor()
      : GLInteractorComposite(QIcon(":/vornis/gui/icons/32/plugin_interactor.png"), "Test") {}
  bool isCompatible(const std::string& viewName) const override { return viewName == "Test view"; }
  // Left empty so that a test chooses its own components with push_back.
  void construct() override {}
  VORNIS_PLUGIN_INFORMATION("TestInteractor", "", "us", "today", "test", "1.0")
};

class TestView : public GlMainView {
 public:
  std::string name() const override { return "Test view"; }
  // Keeps the bare pointer without taking ownership, just enough to make the class concrete.
  void setGraph(Graph* g) override { shown = g; }
  Graph* graph() const override { return shown; }
  Graph* shown = nullptr;
};

int count(const std::vector<std::string>& journal, const std::string& entry) {
  return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

// An absent entry gives the journal's size, one past the last index. A missing entry on the left
// of EXPECT_LT therefore fails the check instead of passing as index 0.
size_t position(const std::vector<std::string>& journal, const std::string& entry) {
  return std::find(journal.begin(), journal.end(), entry) - journal.begin();
}

// sendEvent runs the filters before it returns and doesn't take ownership, so the event can live
// on the stack. It goes straight to the widget, which needn't be shown.
void sendPress(QWidget* widget) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

class InteractorFramework : public ::testing::Test {
 protected:
  // Qt needs an application object before the first QWidget exists, and the test bodies create
  // their views after this has run.
  void SetUp() override { guitest::ensureApplication(); }
};

}  // namespace

TEST_F(InteractorFramework, MetadataAndIconResource) {
  TestInteractor interactor;
  EXPECT_EQ(interactor.category(), "Interactor");
  EXPECT_EQ(interactor.icon(), ":/vornis/gui/icons/32/plugin_interactor.png");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(interactor.icon())));
  // The same answers through the Plugin part.
  const Plugin& plugin = interactor;
  EXPECT_EQ(plugin.category(), "Interactor");
  EXPECT_EQ(plugin.icon(), interactor.icon());
  EXPECT_EQ(interactor.priority(), 0u);
  EXPECT_EQ(interactor.configurationWidget(), nullptr);
  ASSERT_NE(interactor.action(), nullptr);
  EXPECT_EQ(interactor.action()->text(), "Test");
  EXPECT_FALSE(interactor.action()->icon().isNull());
  // Two calls must give the same QAction, not a fresh one per call.
  EXPECT_EQ(interactor.action(), interactor.action());
  EXPECT_EQ(interactor.view(), nullptr);
}

TEST_F(InteractorFramework, LastInstalledFilterIsAskedFirst) {
  std::vector<std::string> journal;
  TestView view;
  auto* interactor = new TestInteractor;
  interactor->push_back(new Recorder("a", journal));
  interactor->push_back(new Recorder("b", journal, true));
  view.setInteractor(interactor);
  // Drops the view and init entries made by setInteractor, leaving the press as the sole thing
  // compared below.
  journal.clear();

  // b was pushed last, so it sees the press first and consumes it.
  sendPress(view.getGlMainWidget());
  EXPECT_EQ(journal, (std::vector<std::string>{"b:press"}));

  // A filter of our own installed after the composite's comes before both.
  Recorder late("late", journal);
  view.getGlMainWidget()->installEventFilter(&late);
  journal.clear();
  sendPress(view.getGlMainWidget());
  // "a" is still missing because b consumes the press; late returns false and so lets it through
  // to b.
  EXPECT_EQ(journal, (std::vector<std::string>{"late:press", "b:press"}));
  // The composite doesn't own this filter, so it is taken off by hand before the interactor is
  // unbound.
  view.getGlMainWidget()->removeEventFilter(&late);
  view.setInteractor(nullptr);
  delete interactor;
}

TEST_F(InteractorFramework, NonConsumingFiltersAreAllAskedInReverseOrder) {
  std::vector<std::string> journal;
  TestView view;
  TestInteractor interactor;
  for (const char* name : {"a", "b", "c"}) interactor.push_back(new Recorder(name, journal));
  view.setInteractor(&interactor);
  journal.clear();
  sendPress(view.getGlMainWidget());
  EXPECT_EQ(journal, (std::vector<std::string>{"c:press", "b:press", "a:press"}));
  // Unbinds while both stack objects are still alive; the interactor is destroyed before the view,
  // being declared later.
  view.setInteractor(nullptr);
}

TEST_F(InteractorFramework, BindingInstallingAndUninstalling) {
  std::vector<std::string> journal;
  TestView view;
  auto* interactor = new TestInteractor;
  interactor->push_back(new Recorder("a", journal));
  interactor->push_back(new Recorder("b", journal));
  // Pushing into a composite without a view calls nothing on the component; binding and init wait
  // for setInteractor.
  EXPECT_TRUE(journal.empty());

  view.setInteractor(interactor);
  EXPECT_EQ(view.currentInteractor(), interactor);
  EXPECT_EQ(interactor->view(), &view);
  EXPECT_EQ(interactor->target(), view.getGlMainWidget());
  EXPECT_EQ(view.getGlMainWidget()->getInteractor(), interactor);
  // Views first (in push order), then installation and init (in push order).
  EXPECT_LT(position(journal, "a:view"), position(journal, "b:view"));
  EXPECT_LT(position(journal, "b:view"), position(journal, "a:init"));
  EXPECT_LT(position(journal, "a:init"), position(journal, "b:init"));
  // Asks the components themselves, as the journal shows that they were told but not what they
  // hold now.
  for (InteractorComponent* c : interactor->components()) EXPECT_EQ(c->view(), &view);

  // A component pushed into an active composite is bound and installed at once.
  journal.clear();
  // This one consumes, so the press below stops at c and also proves that its filter was installed
  // after those of a and b.
  interactor->push_back(new Recorder("c", journal, true));
  EXPECT_EQ(journal, (std::vector<std::string>{"c:view", "c:init"}));
  journal.clear();
  sendPress(view.getGlMainWidget());
  EXPECT_EQ(journal, (std::vector<std::string>{"c:press"}));

  journal.clear();
  view.setInteractor(nullptr);
  EXPECT_EQ(view.currentInteractor(), nullptr);
  EXPECT_EQ(view.getGlMainWidget()->getInteractor(), nullptr);
  EXPECT_EQ(count(journal, "a:clear"), 1);
  EXPECT_EQ(count(journal, "c:noview"), 1);
  // clear comes while the component still has its view, so cleanup can use it; the view is
  // withdrawn afterwards.
  EXPECT_LT(position(journal, "a:clear"), position(journal, "a:noview"));
  for (InteractorComponent* c : interactor->components()) EXPECT_EQ(c->view(), nullptr);
  // Uninstalled: the widget's events no longer reach the components.
  journal.clear();
  sendPress(view.getGlMainWidget());
  EXPECT_TRUE(journal.empty());
  // Unbinding left the interactor and its components alive, so the test deletes it, and the
  // recorders with it.
  delete interactor;
}

TEST_F(InteractorFramework, ReplacingTheInteractorUninstallsThePreviousOne) {
  std::vector<std::string> journal;
  TestView view;
  TestInteractor first, second;
  first.push_back(new Recorder("first", journal));
  second.push_back(new Recorder("second", journal));
  view.setInteractor(&first);
  journal.clear();
  view.setInteractor(&second);
  // The old interactor must be cleaned up before the new one is bound, or both would have filters
  // on the widget for a while.
  EXPECT_LT(position(journal, "first:clear"), position(journal, "second:view"));
  EXPECT_EQ(first.view(), nullptr);
  journal.clear();
  sendPress(view.getGlMainWidget());
  EXPECT_EQ(journal, (std::vector<std::string>{"second:press"}));
  view.setInteractor(nullptr);
}

TEST_F(InteractorFramework, CompositeForwardsComputeAndDrawInPushOrder) {
  std::vector<std::string> journal;
  TestInteractor interactor;
  interactor.push_back(new Recorder("a", journal));
  interactor.push_back(new PlainComponent);  // skipped: not a GL component
  interactor.push_back(new Recorder("b", journal));
  // A null widget will do here, since the recorders ignore the argument. Both answer false, and so
  // does the composite.
  EXPECT_FALSE(interactor.compute(nullptr));
  EXPECT_TRUE(interactor.draw(nullptr));  // b's draw answers true
  EXPECT_EQ(journal, (std::vector<std::string>{"a:compute", "b:compute", "a:draw", "b:draw"}));
  // The plain component is skipped when forwarding but still counts as a member and keeps its
  // place, index 1.
  ASSERT_EQ(interactor.components().size(), 3u);
  EXPECT_NE(qobject_cast<PlainComponent*>(interactor.components()[1]), nullptr);
}

TEST_F(InteractorFramework, WidgetRedrawCallsComputeThenDraw) {
  std::vector<std::string> journal;
  TestView view;
  TestInteractor interactor;
  interactor.push_back(new Recorder("a", journal));
  view.setInteractor(&interactor);
  GlMainWidget* widget = view.getGlMainWidget();
  widget->resize(120, 90);
  widget->show();
  // Showing the window can paint on its own. Waiting for exposure and then clearing the journal
  // keeps those entries out of the comparison.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
  journal.clear();
  widget->draw();
  widget->redraw();
  // One compute and draw pair comes from draw() and one from redraw(). No events are processed in
  // between, so both calls must do their work at once.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:compute", "a:draw", "a:compute", "a:draw"}));
  view.setInteractor(nullptr);
}

TEST_F(InteractorFramework, CompositeOwnsAndDeletesItsComponents) {
  std::vector<std::string> journal;
  auto* interactor = new TestInteractor;
  interactor->push_back(new Recorder("a", journal));
  interactor->push_back(new Recorder("b", journal));
  interactor->push_back(nullptr);  // ignored
  EXPECT_EQ(interactor->components().size(), 2u);
  delete interactor;
  // Exactly one entry rules out both a leak and a second deletion.
  EXPECT_EQ(count(journal, "a:deleted"), 1);
  EXPECT_EQ(count(journal, "b:deleted"), 1);
}

TEST_F(InteractorFramework, DeletingAnActiveInteractorOrTheViewIsSafe) {
  std::vector<std::string> journal;
  {
    TestView view;
    auto* interactor = new TestInteractor;
    interactor->push_back(new Recorder("a", journal));
    view.setInteractor(interactor);
    // Deleted while still bound, with no setInteractor(nullptr) first. The press and the draw
    // below would reach freed components if the view, the widget or a filter kept a pointer.
    delete interactor;  // the view and the widget forget it
    EXPECT_EQ(view.currentInteractor(), nullptr);
    EXPECT_EQ(view.getGlMainWidget()->getInteractor(), nullptr);
    sendPress(view.getGlMainWidget());  // no filter left behind
    view.getGlMainWidget()->draw();
  }
  // Declared outside the inner block so that it outlives the view, the reverse of the first half.
  TestInteractor survivor;
  survivor.push_back(new Recorder("s", journal));
  {
    TestView view;
    view.setInteractor(&survivor);
  }  // the view goes first: the interactor is unbound
  EXPECT_EQ(survivor.view(), nullptr);
  EXPECT_EQ(survivor.target(), nullptr);
  EXPECT_EQ(survivor.components()[0]->view(), nullptr);
}
#include "InteractorFrameworkTest.moc"
