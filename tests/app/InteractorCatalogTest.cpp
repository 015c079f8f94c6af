// The viewer's interactor catalog against the real registry: readable tool
// bar names, the host's navigator registered by the host and ranked last,
// and interactors whose calls throw reported once and left out.
#include <gtest/gtest.h>

#include <vornis/Interactor.h>
#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <vornis/internal/PluginLoader.h>
#include <QApplication>
#include <QFileInfo>
#include <sstream>

#include "InteractorCatalog.h"

using namespace vornis;

namespace {

// Runs the interactor catalog on a plugin library, on the host's own navigator and on plugins that
// throw on purpose. The fixture creates the application and one loader for the whole suite; the
// tests then list entries, find them with entryOf and create interactors by name. The plugin
// registry is a single instance, so what one test loads or causes to be dropped stays so for the
// tests after it. The application is created on the first call and is not deleted; its argc and
// argv are static because QApplication needs them for as long as it lives.
QApplication& application() {
  static int argc = 1;
  static char name[] = "catalog-test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

const std::string BREVANT_MODULE = VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so";
const std::string HOSTILE_PREFIX = VORNIS_HOSTILE_PLUGIN_DIR "/libHostile";

// The pointer leads into the caller's vector and is valid only as long as that vector; for a
// temporary list it can only be compared with null.
const InteractorCatalog::Entry* entryOf(const std::vector<InteractorCatalog::Entry>& entries,
                                        const std::string& name) {
  for (const auto& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

class Catalog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The application comes first, as Qt's widgets and pixmaps need one before they are made.
    application();
    loader = new PluginLoader();  // unchecked: the guards are what is tested
    loader->loadPluginLibrary(BREVANT_MODULE);
  }
  static inline PluginLoader* loader = nullptr;  // libraries stay loaded
};

TEST_F(Catalog, ToolBarEntriesHaveReadableNamesAndTheHostsNavigatorComesLast) {
  // The Brevant case below cannot pass without the library, so a build without it skips the test
  // instead of failing.
  if (!QFileInfo::exists(QString::fromStdString(BREVANT_MODULE)))
    GTEST_SKIP() << "no navigator built";
  std::ostringstream err;
  const std::vector<InteractorCatalog::Entry> entries =
      InteractorCatalog::compatible(names::CORAVEL_VIEW, err);
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"BrevantInteractor", "Brevant navigator"},
                        Case{"MousePanNZoomNavigator", "Pan and zoom"}}) {
    const InteractorCatalog::Entry* entry = entryOf(entries, c.name);
    // An assertion rather than an expectation, because the lines below dereference the entry.
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->text.toStdString(), c.text);
    // rfind from position 0 can match only at the start, so this asks that the tooltip begins with
    // the tool bar text.
    EXPECT_EQ(entry->toolTip.toStdString().rfind(c.text, 0), 0u) << entry->toolTip.toStdString();
    EXPECT_FALSE(entry->icon.isNull()) << c.name;
  }
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().name, "MousePanNZoomNavigator");
  EXPECT_TRUE(entries.back().fromHost);
  EXPECT_EQ(InteractorCatalog::best(entries), "BrevantInteractor");
  // The plugin's own metadata is untouched.
  std::unique_ptr<Interactor> navigator = InteractorCatalog::create("BrevantInteractor", nullptr);
  ASSERT_NE(navigator, nullptr);
  // The plugin still says "Brevant" where the catalog's entry reads "Brevant navigator": the
  // readable name belongs to the entry alone.
  EXPECT_EQ(navigator->info(), "Brevant");
}

TEST_F(Catalog, TheHostsNavigatorIsAPluginLikeTheOthers) {
  const PluginInformation* info =
      PluginLister::instance().pluginInformation("MousePanNZoomNavigator");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->category, "Interactor");
  std::string error;
  std::unique_ptr<Interactor> made =
      InteractorCatalog::create("MousePanNZoomNavigator", nullptr, error);
  ASSERT_NE(made, nullptr) << error;
  // Accepting any view name is what makes it the fallback: for "Elsewhere" below it is the best
  // choice, while the Coravel view gets the Brevant navigator.
  EXPECT_TRUE(made->isCompatible("any view at all"));
  EXPECT_EQ(InteractorCatalog::best(InteractorCatalog::compatible("Elsewhere")),
            "MousePanNZoomNavigator");
}

// Each throwing call is caught, reported once with the interactor's name
// and what it threw, and the interactor is gone from the registry.
TEST_F(Catalog, ThrowingInteractorsAreReportedOnceAndLeftOut) {
  struct Case {
    const char* name;
    bool throwsInCompatible;
    const char* report;
  };
  for (const Case& c :
       {Case{"HostileThrowingCompatible", true,
             "vornis: interactor HostileThrowingCompatible: a call of its metadata or "
             "isCompatible throws: hostile isCompatible; it is left out\n"},
        Case{"HostileThrowingConstruct", false,
             "vornis: interactor HostileThrowingConstruct: its creation or construct throws: "
             "hostile construct; it is left out\n"}}) {
    SCOPED_TRACE(c.name);
    // Adding 7 skips the "Hostile" that the prefix already ends with: "HostileThrowingConstruct"
    // leads to libHostileThrowingConstruct.so.
    ASSERT_TRUE(loader->loadPluginLibrary(HOSTILE_PREFIX + (c.name + 7) + ".so"));
    // Checked before the throwing call, so that its absence afterwards shows the catalog removed
    // it.
    ASSERT_TRUE(PluginLister::instance().pluginExists(c.name));
    std::ostringstream err;
    std::string error;
    if (c.throwsInCompatible) {
      // Listing is enough to provoke this one, since the catalog asks for compatibility there; the
      // other throws only when it is created.
      EXPECT_EQ(entryOf(InteractorCatalog::compatible("Coravel", err), c.name), nullptr);
    } else {
      EXPECT_EQ(InteractorCatalog::create(c.name, nullptr, error, err), nullptr);
      // The caller's error is a short sentence of its own; what was thrown goes to the report
      // stream.
      EXPECT_EQ(error, std::string("the interactor \"") + c.name + "\" fails when it is created");
    }
    EXPECT_EQ(err.str(), c.report);
    EXPECT_FALSE(PluginLister::instance().pluginExists(c.name));
    std::ostringstream again;
    // A second listing stays silent because the interactor is no longer registered, so nothing
    // calls it again.
    InteractorCatalog::compatible(names::CORAVEL_VIEW, again);
    EXPECT_EQ(again.str(), "");
    // Creating it now fails as for a name that was never registered.
    EXPECT_EQ(InteractorCatalog::create(c.name, nullptr, error, again), nullptr);
    EXPECT_NE(error.find("no interactor named"), std::string::npos) << error;
  }
}

}  // namespace
