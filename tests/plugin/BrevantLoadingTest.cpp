// The built module loaded through the host's plugin loader, as the viewer
// loads it: registration, metadata, compatibility, instances and the icon.
#include <gtest/gtest.h>

#include <vornis/GLInteractorComponent.h>
#include <vornis/Interactor.h>
#include <vornis/InteractorComposite.h>
#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <vornis/Version.h>
#include <vornis/internal/PluginLoader.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <memory>
#include <string>

namespace vornis {
namespace {

// Loads the built library once, before the first test, and lets each test look at what that load
// left in the process-wide PluginLister and in Qt's resource system. Two facts can only be seen
// beforehand, whether the name was registered and whether the icon existed, so the suite set-up
// records them in static members. Tests that need an interactor make their own through create(),
// which asks the registry as the viewer would. The tests share the registration but no instance,
// so they don't depend on each other's order.
const char* const PLUGIN = "BrevantInteractor";

// QApplication keeps a reference to argc and uses argv for its whole life, so both are static
// here. The application is made on the first call and is never deleted, so no order of static
// destruction can touch it.
QApplication& app() {
  static int argc = 1;
  static char name[] = "brevant-loading";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

class BrevantLoading : public ::testing::Test {
 protected:
  // The order matters: the application first, then the two looks at the state before the load,
  // then the load itself. With the load moved up, both flags would be true and the tests that
  // expect false would fail. The result is stored, not asserted, so that a test can report the
  // loader's reason.
  static void SetUpTestSuite() {
    app();
    iconBeforeLoad = QFile::exists(":/brevant.png");
    registeredBeforeLoad = PluginLister::instance().pluginExists(PLUGIN);
    loader = new PluginLoader();
    loadedOk = loader->loadPluginLibrary(std::string(VORNIS_PLUGIN_BUILD_DIR) +
                                         "/libBrevantInteractor.so");
  }

  // Hands the new object to the caller, who owns it. A name the registry can't serve shows up as a
  // null pointer, so the tests assert on it before using it.
  static std::unique_ptr<InteractorComposite> create() {
    return std::unique_ptr<InteractorComposite>(
        PluginLister::instance().getPluginObject<InteractorComposite>(PLUGIN, nullptr));
  }

  static inline bool iconBeforeLoad = false;
  static inline bool registeredBeforeLoad = false;
  static inline bool loadedOk = false;
  static inline PluginLoader* loader = nullptr;  // libraries stay loaded
};

TEST_F(BrevantLoading, ModuleLoadsAndRegistersTheInteractor) {
  EXPECT_FALSE(registeredBeforeLoad);
  // The message is put together only if the assertion fails. The check for an empty list keeps it
  // from indexing failures()[0] when the loader gave no reason.
  ASSERT_TRUE(loadedOk) << (loader->failures().empty() ? std::string()
                                                       : loader->failures()[0].reason);
  EXPECT_TRUE(loader->failures().empty());
  EXPECT_TRUE(PluginLister::instance().pluginExists(PLUGIN));
  // The variable has the name of the namespace. A name in front of :: is looked up among
  // namespaces and types only, so names::INTERACTOR_CATEGORY still means the namespace.
  auto names = PluginLister::instance().availablePlugins(names::INTERACTOR_CATEGORY);
  EXPECT_NE(std::find(names.begin(), names.end(), PLUGIN), names.end());
}

TEST_F(BrevantLoading, RegistryKnowsTheMetadata) {
  const PluginInformation* info = PluginLister::instance().pluginInformation(PLUGIN);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "BrevantInteractor");
  EXPECT_EQ(info->category, "Interactor");
  EXPECT_EQ(info->group, "Navigation");
  EXPECT_EQ(info->release, "1.0");
  EXPECT_EQ(info->vornisRelease, VORNIS_RELEASE);  // the release of the headers it was built with
  EXPECT_EQ(info->date, "19/05/2009");
  EXPECT_EQ(info->info, "Brevant");
  EXPECT_FALSE(info->author.empty());
  EXPECT_EQ(info->icon, ":/vornis/gui/icons/32/plugin_interactor.png");
}

TEST_F(BrevantLoading, InstanceAnswersItsMetadataThroughBothBases) {
  auto interactor = create();
  ASSERT_NE(interactor, nullptr);
  Plugin* plugin = interactor.get();
  EXPECT_EQ(plugin->name(), "BrevantInteractor");
  EXPECT_EQ(plugin->group(), "Navigation");
  EXPECT_EQ(plugin->release(), "1.0");
  EXPECT_EQ(plugin->vornisRelease(), VORNIS_RELEASE);
  EXPECT_EQ(plugin->major(), "1");
  EXPECT_EQ(plugin->minor(), "0");
  EXPECT_EQ(plugin->category(), "Interactor");
  EXPECT_EQ(plugin->icon(), ":/vornis/gui/icons/32/plugin_interactor.png");
  EXPECT_EQ(interactor->configurationWidget(), nullptr);
  EXPECT_EQ(interactor->priority(), 0u);
  EXPECT_EQ(interactor->action()->text(), QString("Brevant"));
  EXPECT_FALSE(interactor->action()->icon().isNull()) << "made from :/brevant.png";
  // No meta-object of its own: the composite's.
  EXPECT_STREQ(interactor->metaObject()->className(), "vornis::GLInteractorComposite");
}

TEST_F(BrevantLoading, CompatibleWithCoravelOnly) {
  auto interactor = create();
  ASSERT_NE(interactor, nullptr);
  // The view's name has to match exactly: another case, a blank at either end or a missing last
  // letter is refused. The string built with length 8 keeps its trailing NUL, so a comparison that
  // stops at the first NUL would see "Coravel" and wrongly accept it.
  const struct {
    std::string view;
    bool compatible;
  } cases[] = {{"Coravel", true},
               {"coravel", false},
               {"CORAVEL", false},
               {"Coravel ", false},
               {" Coravel", false},
               {"", false},
               {"Node Link Diagram", false},
               {std::string("Coravel\0", 8), false},
               {"Corave", false}};
  for (const auto& c : cases)
    EXPECT_EQ(interactor->isCompatible(c.view), c.compatible) << '"' << c.view << '"';
}

TEST_F(BrevantLoading, InstancesAreIndependentAndConstructPushesTwoComponents) {
  auto first = create();
  auto second = create();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(first->components().empty());
  EXPECT_TRUE(second->components().empty());
  // Only the instance that is constructed gets components; the second one's list must still be
  // empty afterwards. The size is asserted before the list is indexed.
  first->construct();
  ASSERT_EQ(first->components().size(), 2u);
  EXPECT_TRUE(second->components().empty());
  EXPECT_STREQ(first->components()[0]->metaObject()->className(), "vornis::MousePanNZoomNavigator");
  EXPECT_STREQ(first->components()[1]->metaObject()->className(), "vornis::Brevant");
  EXPECT_NE(qobject_cast<GLInteractorComponent*>(first->components()[1]), nullptr);
  // This compares addresses, not names, so it holds only if the library and this executable share
  // one GLInteractorComponent.
  EXPECT_EQ(first->components()[1]->metaObject()->superClass(),
            &GLInteractorComponent::staticMetaObject);
  second->construct();
  ASSERT_EQ(second->components().size(), 2u);
  EXPECT_NE(second->components()[1], first->components()[1]);
}

TEST_F(BrevantLoading, DestroyingAnUnconstructedInstanceIsHarmless) {
  auto interactor = create();
  ASSERT_NE(interactor, nullptr);
  interactor.reset();
  SUCCEED();
}

TEST_F(BrevantLoading, IconResolvesFromTheLoadedLibrary) {
  // Without this the later checks could pass on an icon built into the test executable instead of
  // the library.
  EXPECT_FALSE(iconBeforeLoad);
  ASSERT_TRUE(QFile::exists(":/brevant.png"));
  QFile file(":/brevant.png");
  EXPECT_EQ(file.size(), 1418);
  QImage image(":/brevant.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 46);
  EXPECT_EQ(image.height(), 46);
  // The palette checks below make sense for an indexed image only. Entry 0 has alpha 0 and pixel
  // (0, 0) uses entry 0, which makes that corner transparent.
  EXPECT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(image.colorCount(), 204);
  EXPECT_EQ(qAlpha(image.color(0)), 0);
  EXPECT_EQ(image.pixelIndex(0, 0), 0) << "the corners are transparent";
  EXPECT_EQ(image.dotsPerMeterX(), 2835);
  EXPECT_EQ(image.dotsPerMeterY(), 2835);
}

}  // namespace
}  // namespace vornis
