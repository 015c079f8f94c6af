/*
 * Exercises the plugin registry and the library loader against each other. A factory handed to the
 * lister is asked for one probe object, whose metadata decides whether the name is accepted; the
 * loader opens shared libraries whose registrations land in that same lister. The lister is a
 * single object shared by all tests here, so they count from a starting value and take their probe
 * names out again. The loader tests build their own folders of good and bad files in the build
 * directory, then compare what was loaded with the reasons recorded for the rest.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vornis/Algorithm.h>
#include <vornis/DoubleProperty.h>
#include <vornis/FactoryInterface.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <vornis/Version.h>
#include <vornis/internal/PluginLoader.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace vornis;

namespace {

// Every piece of metadata the tests vary comes in through the constructor, so one type can play
// any plugin. It derives from Plugin and not from Algorithm, which the typed lookup below relies
// on to get null.
struct TestPlugin : Plugin {
  // By default the plugin declares the release this test was compiled with, so the registry
  // accepts it unless a test passes another one. Inside the initialisers the plain names mean the
  // parameters, not the members.
  explicit TestPlugin(std::string rel, std::string hostRel = VORNIS_RELEASE,
                      std::string pluginName = "Registry Probe")
      : rel(std::move(rel)), hostRel(std::move(hostRel)), pluginName(std::move(pluginName)) {}
  std::string category() const override { return "Test"; }
  std::string name() const override { return pluginName; }
  std::string author() const override { return "tests"; }
  std::string date() const override { return "today"; }
  std::string info() const override { return "probe"; }
  std::string release() const override { return rel; }
  std::string vornisRelease() const override { return hostRel; }
  std::string rel, hostRel, pluginName;
};

// The lister calls back into this object after registration, and the tests keep it on the stack,
// so an accepted name has to be removed before its factory goes out of scope.
struct CountingFactory : FactoryInterface {
  std::string release = "1.0";
  std::string vornisRelease = VORNIS_RELEASE;
  std::string name = "Registry Probe";
  int created = 0;
  // A non-null start value that is never dereferenced: finding null here later proves that the
  // lister passed null, not that the field was left alone.
  PluginContext* lastContext = reinterpret_cast<PluginContext*>(1);
  // The new object belongs to whoever asked for it. The count includes the probe made at
  // registration, so a registered factory starts at 1.
  Plugin* createPluginObject(PluginContext* context) override {
    ++created;
    lastContext = context;
    return new TestPlugin(release, vornisRelease, name);
  }
};

TEST(Plugin, DefaultsAndNumbersFromReleases) {
  struct Case {
    const char* release;
    const char* major;
    const char* minor;
  };
  // The major number is the text before the first dot and the minor the text up to the next one:
  // 2.13.4 gives 2 and 13, and the 4 is dropped. Without a dot the minor falls back to 0, even for
  // an empty release whose major stays empty.
  for (const Case& k :
       {Case{"1.0", "1", "0"}, Case{"2.13.4", "2", "13"}, Case{"7", "7", "0"}, Case{"", "", "0"}}) {
    TestPlugin p(k.release);
    EXPECT_EQ(p.major(), k.major);
    EXPECT_EQ(p.minor(), k.minor);
  }
  // The two releases differ so that mixing up the plugin's own numbers with the host's would show:
  // 1.0 against 4.8.
  TestPlugin p("1.0", "4.8");
  EXPECT_EQ(p.vornisMajor(), "4");
  EXPECT_EQ(p.vornisMinor(), "8");
  EXPECT_EQ(p.group(), "");
  EXPECT_EQ(p.id(), 0);
  EXPECT_EQ(p.programmingLanguage(), "C++");
  EXPECT_EQ(p.icon(), ":/vornis/gui/icons/32/plugin_Test.png");
}

TEST(PluginLister, BuiltinAlgorithmsAreThereWithoutInitialisation) {
  PluginLister& lister = PluginLister::instance();
  for (const char* name : {"Depth", "Dag Level", "Reachable Sub-Graph"}) {
    EXPECT_TRUE(lister.pluginExists(name)) << name;
    // Stops the test here when the entry is absent, because the next line dereferences it.
    ASSERT_NE(lister.pluginInformation(name), nullptr);
    EXPECT_EQ(lister.pluginInformation(name)->category, "Algorithm");
  }
  std::vector<std::string> algorithms = lister.availablePlugins(names::ALGORITHM_CATEGORY);
  // A lower bound, since the lister is shared and may hold further algorithms by the time this
  // runs.
  EXPECT_GE(algorithms.size(), 3u);
}

TEST(PluginLister, RegistrationReadsMetadataOnceAndKeepsTheFactory) {
  PluginLister& lister = PluginLister::instance();
  CountingFactory factory;
  // Earlier registrations are counted too, so the checks are relative. The same number is later
  // the index of the first record made by this test.
  unsigned long before = lister.registrationCount();
  PluginLister::registerPlugin(&factory);
  // Registration makes exactly one object, with a null context, just to read its metadata. A
  // plugin constructor must therefore cope with a null context.
  EXPECT_EQ(factory.created, 1);
  EXPECT_EQ(factory.lastContext, nullptr);
  EXPECT_EQ(lister.registrationCount(), before + 1);
  const PluginInformation* info = lister.pluginInformation("Registry Probe");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->category, "Test");
  EXPECT_EQ(info->release, "1.0");
  // An exact comparison: it holds only while no other plugin of this category is registered, which
  // is why the release probes below are removed.
  EXPECT_EQ(lister.availablePlugins("Test"), std::vector<std::string>{"Registry Probe"});

  PluginContext context;
  std::unique_ptr<Plugin> made(lister.getPluginObject("Registry Probe", &context));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(factory.lastContext, &context);
  // The name exists but its object is no Algorithm, so the typed request yields null, as does an
  // unknown name.
  EXPECT_EQ(lister.getPluginObject<Algorithm>("Registry Probe", nullptr), nullptr);
  EXPECT_EQ(lister.getPluginObject("Nobody", nullptr), nullptr);

  // The first registration of a name wins: a later one cannot shadow it.
  CountingFactory newer;
  newer.release = "2.0";
  PluginLister::registerPlugin(&newer);
  // The pointer was obtained before the second registration; it must still be usable and still
  // show the first factory's data.
  EXPECT_EQ(info->release, "1.0");
  EXPECT_EQ(lister.availablePlugins("Test").size(), 1u);
  // Refused registrations are recorded as well, hence two more records. The assertion also guards
  // the two index accesses that follow.
  ASSERT_EQ(lister.registrations().size(), before + 2);
  EXPECT_TRUE(lister.registrations()[before].accepted);
  EXPECT_FALSE(lister.registrations()[before + 1].accepted);
  EXPECT_EQ(lister.registrations()[before + 1].name, "Registry Probe");
  // Read afresh instead of assumed, because the failed typed request above may also have called
  // the factory.
  const int createdBefore = factory.created;
  made.reset(lister.getPluginObject("Registry Probe", nullptr));
  EXPECT_EQ(factory.created, createdBefore + 1);
  // The single object is the metadata probe from its own registration.
  EXPECT_EQ(newer.created, 1) << "only the first factory makes instances";
  // Must happen before the function ends, as both factories are local objects.
  lister.removePlugin("Registry Probe");
  EXPECT_FALSE(lister.pluginExists("Registry Probe"));
  PluginLister::registerPlugin(nullptr);
  // A null factory leaves no record, and removing a plugin does not erase the records of its
  // registration.
  EXPECT_EQ(lister.registrationCount(), before + 2);
}

// The registry compares the major release a plugin declares with the
// host's, as text before the first dot: a prefix, a suffix or a missing
// release is another release; a minor release or a patch is not.
TEST(PluginLister, APluginOfAnotherMajorReleaseIsRefusedNamingBothReleases) {
  const std::string host = VORNIS_RELEASE;
  const std::string major = std::to_string(VORNIS_RELEASE_MAJOR);
  struct Case {
    std::string declared;
    bool accepted;
    std::string shown;  // how the refusal names the declared release
  };
  // With a host major of 1, the rows 10.0 and 01.0 must fail, so neither a prefix match nor a
  // numeric comparison would do. The 4.8 and 2.0 rows count as foreign only while the host's major
  // is neither 4 nor 2. The line break in the last row must come out as a question mark, keeping
  // the reason on one line.
  const Case cases[] = {
      {host, true, ""},
      {major + ".99", true, ""},
      {major, true, ""},
      {major + ".0.7", true, ""},
      {std::to_string(VORNIS_RELEASE_MAJOR + 1) + ".0", false,
       std::to_string(VORNIS_RELEASE_MAJOR + 1) + ".0"},
      {major + "0.0", false, major + "0.0"},
      {"0" + major + ".0", false, "0" + major + ".0"},
      {"4.8", false, "4.8"},
      {"2.0\ndone", false, "2.0?done"},
  };
  PluginLister& lister = PluginLister::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE("declared \"" + c.declared + "\"");
    CountingFactory factory;
    factory.vornisRelease = c.declared;
    // A separate name for each row keeps a refusal for a duplicate name from passing as a refusal
    // for the release.
    factory.name = "Release Probe " + c.declared;
    const std::size_t before = lister.registrations().size();
    PluginLister::registerPlugin(&factory);
    ASSERT_EQ(lister.registrations().size(), before + 1);
    // The size check above ensures that the last record is the one for this row.
    const PluginLister::Registration& r = lister.registrations().back();
    EXPECT_EQ(r.accepted, c.accepted);
    EXPECT_EQ(lister.pluginExists(factory.name), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(r.releaseProblem, "");
    } else {
      EXPECT_EQ(r.releaseProblem,
                "built for Vornis release " + c.shown + "; this host is release " + host);
    }
    // Also called for refused names, where there is nothing to remove. For accepted ones it is
    // needed before the factory dies with this iteration.
    lister.removePlugin(factory.name);
  }
  // An empty release has no text to quote, so it gets a wording of its own.
  CountingFactory silent;
  silent.vornisRelease = "";
  silent.name = "Release Probe without a release";
  PluginLister::registerPlugin(&silent);
  EXPECT_FALSE(lister.pluginExists(silent.name));
  EXPECT_EQ(lister.registrations().back().releaseProblem,
            "declares no Vornis release; this host is release " + host);
  // The release reported at run time has to match the macro this test was compiled with.
  EXPECT_EQ(std::string(hostRelease()), host);
}

// Turns a short name into the path of a library built for these tests: good becomes
// libvornis_test_plugin_good.so in the plugin directory.
std::string pluginPath(const std::string& name) {
  return std::string(VORNIS_TEST_PLUGIN_DIR) + "/libvornis_test_plugin_" + name + ".so";
}

// Finds the first failure whose path contains the given text and copies its reason. As this is a
// substring match, the text must not also occur in another failing path. When nothing matches, the
// reason keeps its former content.
bool reasonFor(const PluginLoader& loader, const std::string& fileName, std::string& reason) {
  for (const auto& f : loader.failures())
    if (f.file.find(fileName) != std::string::npos) {
      reason = f.reason;
      return true;
    }
  return false;
}

TEST(PluginLoader, LoadsGoodLibrariesAndReportsEachFailure) {
  std::string dir = std::string(VORNIS_BINARY_DIR) + "/core-loader-test";
  // The folder is rebuilt on each run, because leftover files would change the exact counts
  // checked below. The quotes let paths contain spaces.
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp '" + pluginPath("good") +
                    "' '" + pluginPath("empty") + "' '" + pluginPath("unresolved") + "' '" + dir +
                    "/'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ofstream(dir + "/libzero.so").close();  // an empty file
  {
    std::ifstream good(pluginPath("good"), std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    // The first 600 bytes keep the 64-byte ELF header intact but cut off what it refers to. The
    // good library must be at least that long, as write does not check the buffer.
    std::ofstream(dir + "/libtruncated.so", std::ios::binary).write(bytes.data(), 600);
  }
  std::ofstream(dir + "/notes.txt") << "not a library";

  PluginLoader loader;
  loader.loadPluginsFromDir(dir);
  ASSERT_EQ(loader.loaded().size(), 1u);
  EXPECT_NE(loader.loaded()[0].find("libvornis_test_plugin_good.so"), std::string::npos);
  // The empty, unresolved, zero-length and truncated libraries. The text file is skipped without
  // counting as a failure.
  EXPECT_EQ(loader.failures().size(), 4u);
  std::string reason;
  ASSERT_TRUE(reasonFor(loader, "libvornis_test_plugin_empty.so", reason));
  EXPECT_NE(reason.find("registers no plugin"), std::string::npos) << reason;
  ASSERT_TRUE(reasonFor(loader, "libvornis_test_plugin_unresolved.so", reason));
  // The missing symbol must be reported at load time, by name, and not surface at the first call.
  EXPECT_NE(reason.find("vornisTestFunctionThatDoesNotExist"), std::string::npos) << reason;
  ASSERT_TRUE(reasonFor(loader, "libzero.so", reason));
  EXPECT_FALSE(reason.empty());
  ASSERT_TRUE(reasonFor(loader, "libtruncated.so", reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(reasonFor(loader, "notes.txt", reason));

  // The good plugin's algorithm runs through the graph.
  ASSERT_TRUE(PluginLister::instance().pluginExists("Test Constant"));
  EXPECT_EQ(PluginLister::instance().pluginInformation("Test Constant")->release, "2.3");
  std::unique_ptr<Graph> g(newGraph());
  node n = g->addNode();
  // Declared after the graph so that it is destroyed first, while the graph it refers to still
  // exists.
  DoubleProperty result(g.get());
  std::string err;
  EXPECT_TRUE(g->applyPropertyAlgorithm("Test Constant", &result, err));
  // Differs from the property's default of 0, so the value must have come from the plugin.
  EXPECT_EQ(result.getNodeValue(n), 7.0);

  // Loading again is harmless; a missing directory is one failure naming it.
  EXPECT_TRUE(loader.loadPluginLibrary(loader.loaded()[0]));
  loader.loadPluginsFromDir(dir + "/missing");
  ASSERT_TRUE(reasonFor(loader, dir + "/missing", reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A copy of the good plugin with some bytes of its ELF header replaced.
void writePatched(const std::string& path, std::initializer_list<std::pair<int, char>> patches) {
  // The offsets index this string unchecked, so the good plugin must be readable: a failed read
  // would give an empty string.
  std::string bytes = bytesOf(pluginPath("good"));
  for (const auto& [at, value] : patches) bytes[at] = value;
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each kind of file in a plugin folder that must be refused before the
// dynamic loader sees it, with the words its reason must contain. The
// loader must not block on the FIFO (a blocking open would hang the test).
TEST(PluginLoader, RefusesWhatIsNoLibraryOfThisHostWithTheRealCause) {
  const std::string dir = std::string(VORNIS_BINARY_DIR) + "/core-loader-kinds";
  // One mkdir makes both the test folder and, inside it, a folder named like a library.
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/libfolder.so'").c_str()),
            0);
  ASSERT_EQ(mkfifo((dir + "/libfifo.so").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir + "/libsocket.so";
  // The path field is a small fixed array and strcpy also writes a terminator, so the length must
  // be strictly smaller. A very deep build directory stops the test here.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A link to a device is judged by its target, and unlike making a device node it needs no
  // privileges.
  ASSERT_EQ(symlink("/dev/null", (dir + "/libdevice.so").c_str()), 0);
  // The machine field takes bytes 18 and 19, low byte first in a little-endian file, so the code
  // goes in 18 and zero in 19.
  writePatched(dir + "/libarm.so", {{18, char(EM_AARCH64)}, {19, 0}});
  writePatched(dir + "/libclass32.so", {{EI_CLASS, ELFCLASS32}, {18, EM_386}, {19, 0}});
  // In big-endian order the high byte comes first, so the machine code moves to byte 19. The file
  // still names x86-64 and only its byte order is wrong.
  writePatched(dir + "/libbigendian.so", {{EI_DATA, ELFDATA2MSB}, {18, 0}, {19, EM_X86_64}});
  // Bytes 16 and 17 hold the file type; the machine stays right, so the type alone must cause the
  // refusal.
  writePatched(dir + "/libexecutable.so", {{16, ET_EXEC}, {17, 0}});

  struct Case {
    const char* file;
    const char* reasonContains;
  };
  const Case cases[] = {
      {"libfolder.so", "a folder, not a library file"},
      {"libfifo.so", "a FIFO, not a library file"},
      {"libsocket.so", "a socket, not a library file"},
      {"libdevice.so", "a device, not a library file"},
      {"libarm.so", "built for AArch64, this is x86-64"},
      {"libclass32.so", "32-bit library built for x86, this is x86-64"},
      {"libbigendian.so", "big-endian library, this is x86-64"},
      {"libexecutable.so", "an executable, not a shared library"},
  };
  PluginLoader loader;
  loader.loadPluginsFromDir(dir);
  close(sock);
  EXPECT_TRUE(loader.loaded().empty());
  EXPECT_EQ(loader.failures().size(), std::size(cases));
  for (const Case& c : cases) {
    std::string reason;
    // The leading slash ties the match to the start of the file name.
    ASSERT_TRUE(reasonFor(loader, std::string("/") + c.file, reason)) << c.file;
    EXPECT_NE(reason.find(c.reasonContains), std::string::npos) << c.file << ": " << reason;
    // All these entries exist, so such a message would name a false cause.
    EXPECT_EQ(reason.find("No such file"), std::string::npos) << c.file << ": " << reason;
  }
}

// A library whose plugin declares another major release of the host is
// refused when it loads, with both releases named, and leaves no plugin
// behind; another minor release of the same major one loads.
TEST(PluginLoader, ALibraryBuiltForAnotherMajorReleaseIsRefusedAtLoad) {
  PluginLoader loader;
  EXPECT_FALSE(loader.loadPluginLibrary(pluginPath("release_major2")));
  EXPECT_FALSE(loader.loadPluginLibrary(pluginPath("release_none")));
  EXPECT_TRUE(loader.loadPluginLibrary(pluginPath("release_minor9")));
  std::string reason;
  ASSERT_TRUE(reasonFor(loader, "libvornis_test_plugin_release_major2.so", reason));
  // The loader puts the plugin's name in front of the same problem text that the registry test
  // checks.
  EXPECT_EQ(reason, std::string("registers \"Test Release Two\", built for Vornis release ") +
                        VORNIS_OTHER_MAJOR_RELEASE + "; this host is release " + VORNIS_RELEASE);
  ASSERT_TRUE(reasonFor(loader, "libvornis_test_plugin_release_none.so", reason));
  EXPECT_EQ(reason, std::string("registers \"Test Release None\", declares no Vornis release; "
                                "this host is release ") +
                        VORNIS_RELEASE);
  EXPECT_EQ(loader.failures().size(), 2u);
  const PluginLister& lister = PluginLister::instance();
  EXPECT_FALSE(lister.pluginExists("Test Release Two"));
  EXPECT_FALSE(lister.pluginExists("Test Release None"));
  ASSERT_TRUE(lister.pluginExists("Test Release One Nine"));
  // The entry keeps the release the plugin declared, not the host's.
  EXPECT_EQ(lister.pluginInformation("Test Release One Nine")->vornisRelease,
            std::to_string(VORNIS_RELEASE_MAJOR) + ".9");
}

// A second name for a library already loaded is refused with the first
// name; a symbolic link to a library not loaded yet loads it.
TEST(PluginLoader, LinksToLoadedLibrariesAreNamedAsSuch) {
  const std::string dir = std::string(VORNIS_BINARY_DIR) + "/core-loader-links";
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  const std::string copy = dir + "/liboriginal.so";
  ASSERT_EQ(std::system(("cp '" + pluginPath("empty") + "' '" + copy + "'").c_str()), 0);
  // Both links lead to one library outside the folder that no other test here loads, so it is
  // still new to the process.
  ASSERT_EQ(symlink(pluginPath("linked").c_str(), (dir + "/liblink.so").c_str()), 0);
  ASSERT_EQ(symlink(pluginPath("linked").c_str(), (dir + "/libsecondlink.so").c_str()), 0);

  PluginLoader loader;
  loader.loadPluginsFromDir(dir);
  ASSERT_EQ(loader.loaded().size(), 1u);
  // Expects entries to be taken in name order, liblink before libsecondlink, and the library to be
  // recorded under the link's path rather than its target's.
  EXPECT_EQ(loader.loaded()[0], dir + "/liblink.so");
  std::string reason;
  ASSERT_TRUE(reasonFor(loader, "libsecondlink.so", reason));
  EXPECT_EQ(reason, "already loaded as " + dir + "/liblink.so");
  ASSERT_TRUE(reasonFor(loader, "liboriginal.so", reason));
  // The plain copy fails for its own reason and is not mistaken for a loaded library.
  EXPECT_NE(reason.find("registers no plugin"), std::string::npos) << reason;
}

}  // namespace
