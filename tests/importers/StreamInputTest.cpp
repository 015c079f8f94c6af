// Inputs that are not plain files, and files that must be refused before
// or while they are read: FIFOs with and without a writer, standard input
// through a pipe, endless devices under a memory limit, a huge sparse file,
// a file shorter than its size, allocation failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/internal/TreeImporter.h>
#include <chrono>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#include "ImportFailure.h"
#include "InputFile.h"
#include "TempFolder.h"

using namespace vornis;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;  // reserves terabytes: no address-space limit works
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

// Both texts describe a root with the children a and b, hence the outcome "nodes 3" wherever they
// are used. The empty parent field marks the CSV root.
const std::string CSV_TREE = "id,parent,name\n1,,root\n2,1,a\n3,1,b\n";
const std::string JSON_TREE = R"({"name":"root","children":[{"name":"a"},{"name":"b"}]})";

// A write to a pipe may take only part of the data, so this goes on from where the last one
// stopped. On an error it gives up silently; the callers judge by what the import reports.
void writeAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    ssize_t got = write(fd, text.data() + done, text.size() - done);
    if (got <= 0) return;
    done += static_cast<std::size_t>(got);
  }
}

// The file is a name inside the test's temporary folder, with or without an extension, and the
// outcome is the exact string expected from outcomeOf.
struct FifoCase {
  const char* name;
  const char* file;
  std::string text;
  const char* outcome;
};

class FifoWithWriter : public ::testing::TestWithParam<FifoCase> {};

// The format comes from the bytes already read: the FIFO is opened once.
TEST_P(FifoWithWriter, IsReadOnceAndSniffedFromItsFirstBytes) {
  TempFolder temp;
  std::string fifo = temp.path() + "/" + GetParam().file;
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until someone opens it for reading, so the writer needs its
  // own thread; otherwise the import below would never start.
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);
    writeAll(fd, GetParam().text);
    // The reader sees the end of the input only when the last writing end is closed.
    close(fd);
  });
  ImportResult result = importTree(fifo);
  // The thread uses locals by reference, and destroying a std::thread that was not joined ends the
  // process.
  writer.join();
  EXPECT_EQ(outcomeOf(result), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(Streams, FifoWithWriter,
                         ::testing::Values(FifoCase{"csv_without_extension", "tree", CSV_TREE,
                                                    "nodes 3"},
                                           FifoCase{"json", "tree.json", JSON_TREE, "nodes 3"},
                                           FifoCase{"json_table", "t.json",
                                                    R"([{"id":1},{"id":2,"parent":1}])", "nodes 2"},
                                           FifoCase{"csv_extension", "t.csv", CSV_TREE, "nodes 3"},
                                           FifoCase{"longer_than_the_sniff", "big",
                                                    "id,parent\n0,\n" +
                                                        [] {
                                                          // Rows 1 to 19999 and the root make 20000 nodes in
                                                          // about 207 kB. That is more than a Linux pipe holds
                                                          // by default (64 KiB), so writer and reader must
                                                          // take turns.
                                                          std::string rows;
                                                          for (int i = 1; i < 20000; ++i)
                                                            rows += std::to_string(i) + "," +
                                                                    std::to_string(i / 2) + "\n";
                                                          return rows;
                                                        }(),
                                                    "nodes 20000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nobody opens the FIFO for writing, so the import blocks. It runs in a child process because the
// first signal is meant to kill it.
TEST(FifoWithoutWriter, WaitsLikeCatAndASignalEndsTheWait) {
  TempFolder temp;
  std::string fifo = temp.path() + "/waiting.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Default dispositions: the signal ends the process, which was waiting.
  ChildRun run = runInChild([&] { return outcomeOf(importTree(fifo)); },
                            [](pid_t pid) {
                              // The pause lets the child reach the blocking call before the signal
                              // is sent.
                              std::this_thread::sleep_for(std::chrono::milliseconds(200));
                              kill(pid, SIGTERM);
                            });
  EXPECT_TRUE(run.killedBy(SIGTERM)) << run.status;
  // The child died before it had an outcome to report.
  EXPECT_EQ(run.output, "");

  // A handler that does not restart calls: the wait ends with an error.
  run = runInChild([&] {
    struct sigaction action {};
    // The handler does nothing but must exist: by default SIGALRM would end the process, and an
    // ignored signal would not interrupt the wait.
    action.sa_handler = [](int) {};
    sigaction(SIGALRM, &action, nullptr);  // no SA_RESTART
    // The alarm is set before the import, since the thread is blocked from then on.
    alarm(1);
    return outcomeOf(importTree(fifo));
  });
  EXPECT_TRUE(run.exitedCleanly()) << run.status;
  EXPECT_EQ(run.output, fifo + ": cannot read: Interrupted system call");
}

TEST(StandardInput, DashReadsAPipe) {
  // The third text is Newick: root c with the leaves a and b, so three nodes.
  const std::pair<std::string, std::string> cases[] = {
      {CSV_TREE, "nodes 3"},
      {JSON_TREE, "nodes 3"},
      {"(a,b)c;", "nodes 3"},
      {"", "<stdin>: empty input; expected a tree"},
      {"hello",
       "<stdin>: cannot tell the format of text starting \"hello\"; expected JSON, CSV, TSV, "
       "Newick, NEXUS, phyloXML, an ncdu export or a path list"},
  };
  for (const auto& [text, outcome] : cases) {
    // Standard input is replaced, so each case has its own child process. The capture gives the
    // structured binding a name of its own, as C++17 does not let a lambda capture one directly.
    ChildRun run = runInChild([&text = text] {
      int fds[2];
      if (pipe(fds) != 0) return std::string("no pipe");
      std::thread writer([&] {
        writeAll(fds[1], text);
        // This writing end belongs to the reading process itself; left open, it would keep the
        // import waiting for more input.
        close(fds[1]);
      });
      dup2(fds[0], STDIN_FILENO);
      // Descriptor 0 now refers to the pipe, so the first descriptor for the reading end is no
      // longer needed.
      close(fds[0]);
      std::string out = outcomeOf(importTree("-"));
      writer.join();
      return out;
    });
    EXPECT_TRUE(run.exitedCleanly()) << run.status;
    EXPECT_EQ(run.output, outcome) << text;
  }
}

TEST(StandardInput, DashReadsARedirectedFileFromWhereItStands) {
  TempFolder temp;
  std::string file = temp.path() + "/in";
  // The temporary stream is closed at the end of this statement, so the whole text is in the file
  // before the child opens it.
  std::ofstream(file) << "#" << CSV_TREE;
  ChildRun run = runInChild([&] {
    int fd = open(file.c_str(), O_RDONLY);
    dup2(fd, STDIN_FILENO);
    close(fd);
    char skipped = 0;
    // A plain read moves the file offset by exactly one byte, where a buffered stream would take
    // more. Of the 36 bytes 35 are left, and a reader expecting 36 would find the input too short.
    if (read(STDIN_FILENO, &skipped, 1) != 1) return std::string("no byte");
    return outcomeOf(importTree("-"));  // the rest: the size left, not the whole file's
  });
  EXPECT_TRUE(run.exitedCleanly()) << run.status;
  EXPECT_EQ(run.output, "nodes 3");
}

// Gives the address space this process has mapped, from a line such as "VmSize: 12345 kB": stol
// skips the blanks, stops at the unit, and 12345 * 1024 is 12641280. Without such a line the
// result is 0.
long addressSpaceBytes() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
  return 0;
}

// Endless devices are refused by their first bytes, within 100 MB more of
// address space (the limit makes any larger allocation fail) and a second.
TEST(EndlessDevice, IsRefusedAtOnceWithinAMemoryLimit) {
  if (ADDRESS_SANITIZER) GTEST_SKIP() << "address-space limits do not work under ASan";
  // The first NUL in random data can be anywhere, so that message is given without a position and
  // looked for inside the output.
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/zero", "/dev/zero:1:1: binary data (a NUL byte); expected text"},
      {"/dev/urandom", "binary data (a NUL byte); expected text"},
  };
  for (auto [device, message] : cases) {
    ChildRun run = runInChild([device = device] {
      rlimit limit{};
      // RLIMIT_AS counts what is already mapped, so the allowance of 100 MiB is added to the
      // present size. A lowered hard limit cannot be raised again without privilege, which is one
      // more reason for a child process.
      limit.rlim_cur = limit.rlim_max = addressSpaceBytes() + (100l << 20);
      setrlimit(RLIMIT_AS, &limit);
      auto start = std::chrono::steady_clock::now();
      std::string out = outcomeOf(importTree(device));
      auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
      // The time is judged inside the child and sent back as a prefix, which the parent looks for
      // below.
      return (seconds.count() < 1.0 ? "" : "slow: ") + out;
    });
    EXPECT_TRUE(run.exitedCleanly()) << device << " " << run.status;
    EXPECT_EQ(run.output.rfind("slow", 0), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.rfind(device, 0), 0u) << run.output;
  }
}

TEST(LargeFile, SparseFileIsRefusedByItsSizeWithoutReading) {
  TempFolder temp;
  std::string path = temp.path() + "/huge.csv";
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Extending a file this way leaves a hole, so it takes almost no disk space. Its 5000000000
  // bytes are above 4 GiB, which is 4294967296.
  ASSERT_EQ(ftruncate(fd, 5000000000l), 0);
  close(fd);
  ImportResult result = importTree(path);
  EXPECT_EQ(outcomeOf(result), path + ": too large (5000000000 bytes); expected at most 4 GiB");
}

TEST(ShortFile, AFileEndingBeforeItsSizeIsAnError) {
  // sysfs files claim a page and hold a few bytes: the size is known and
  // the content ends short of it, as for a file cut while it is read.
  const std::string path = "/sys/devices/system/cpu/online";
  struct stat info;
  // The test needs a size that is known beforehand, so it is skipped where the file is missing or
  // claims anything but 4096 bytes.
  if (stat(path.c_str(), &info) != 0 || info.st_size != 4096) GTEST_SKIP() << "no sysfs";
  // Naming the format keeps the test from depending on whether so few bytes can be recognised.
  std::string message = outcomeOf(importTree(path, TreeFormat::CSV));
  // How many bytes were read differs between machines, so only the text around that number is
  // checked.
  EXPECT_EQ(message.rfind(path + ": truncated while read: ", 0), 0u) << message;
  EXPECT_NE(message.find(" of 4096 bytes"), std::string::npos) << message;
}

TEST(OutOfMemory, IsReportedWithTheInputSize) {
  if (ADDRESS_SANITIZER) GTEST_SKIP() << "address-space limits do not work under ASan";
  ChildRun run = runInChild([] {
    // The text is built before the limit is set, so its memory is part of the measured size and
    // does not use up the allowance.
    std::string text = "id,parent\n0,\n";
    for (unsigned i = 1; i < 3000000; ++i)
      text += std::to_string(i) + "," + std::to_string(i - 1) + "\n";
    rlimit limit{};
    // The allowance of 20 MiB is less than half of the text, which has 45777783 bytes; the message
    // therefore says 45 MB.
    limit.rlim_cur = limit.rlim_max = addressSpaceBytes() + (20l << 20);
    setrlimit(RLIMIT_AS, &limit);
    std::string expected =
        "big.csv: out of memory after " + std::to_string(text.size() / 1000000) + " MB";
    std::string out = outcomeOf(importTreeFromString(text, TreeFormat::CSV, "big.csv"));
    // A short fixed answer stands for success, while any other outcome is passed on in full for
    // the failure report.
    return out == expected ? "as expected" : out;
  });
  EXPECT_TRUE(run.exitedCleanly()) << run.status;
  EXPECT_EQ(run.output, "as expected");
}

// The function gets the temporary folder, puts there what the case needs and returns the path to
// import. The message is kept without the path, which differs from run to run.
struct FileCase {
  const char* name;
  std::function<std::string(const std::string& folder)> make;  // returns the path
  std::string message;                                         // after the path
};

class FileErrors : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileErrors, NameThePathAndTheReason) {
  TempFolder temp;
  // The input is made here and not when the cases are listed, because the folder exists only while
  // the test runs.
  std::string path = GetParam().make(temp.path());
  EXPECT_EQ(outcomeOf(importTree(path)), path + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileErrors,
    ::testing::Values(FileCase{"symbolic_link_loop",
                               [](const std::string& folder) {
                                 // A relative link target is looked up from the folder of the
                                 // link, so this link points to itself.
                                 symlink("loop", (folder + "/loop").c_str());
                                 return folder + "/loop";
                               },
                               ": cannot read: Too many levels of symbolic links"},
                      FileCase{"nul_filled_csv",
                               [](const std::string& folder) {
                                 // One MiB of zeros: the .csv ending does not make the file count
                                 // as CSV, and the error is the one for content of no known
                                 // format.
                                 std::ofstream(folder + "/zeros.csv") << std::string(1 << 20, '\0');
                                 return folder + "/zeros.csv";
                               },
                               ": cannot tell the format of binary data; expected JSON, CSV, TSV, "
                               "Newick, NEXUS, phyloXML, an ncdu export or a path list"},
                      FileCase{"missing",
                               [](const std::string& folder) { return folder + "/none.csv"; },
                               ": cannot read: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileErrors, AFileInAnUnreadableFolderSaysPermissionDenied) {
  TempFolder temp;
  std::string locked = temp.path() + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
  std::ofstream(locked + "/t.csv") << CSV_TREE;
  // Mode 0 takes away the right to search the folder, so the file inside cannot be reached
  // whatever its own mode is. This has to come after the file is written.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // The outer folder is opened to other users, so that the refusal comes from the locked folder
  // and not from this one.
  ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
  ChildRun run = runInChild([&] {
    // Root is not held back by permission bits, so the child gives up that identity. The group
    // goes first, since after setuid the process may no longer change it. If either call fails,
    // "root" is returned and the comparison fails.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("root");
    return outcomeOf(importTree(locked + "/t.csv"));
  });
  // The mode is put back because an ordinary user could not delete the contents of a folder with
  // mode 0.
  chmod(locked.c_str(), 0700);
  EXPECT_EQ(run.output, locked + "/t.csv: cannot read: Permission denied");
}

}  // namespace

namespace {

// The limit, lowered so that a test can pass it: a stream is refused as
// soon as it has passed it, a regular file by its size before any read.
TEST(SizeLimit, StreamsAndFilesAboveItAreRefused) {
  TempFolder temp;
  std::string rows = "id,parent\n0,\n";
  // The header, the root and 1999 rows come to 12899 bytes, well above the limit of 5000 used
  // below.
  for (int i = 1; i < 2000; ++i) rows += std::to_string(i) + ",0\n";
  std::string file = temp.path() + "/t.csv";
  std::ofstream(file) << rows;
  try {
    InputFile::read(file, TreeFormat::UNKNOWN, 5000);
    // Reached only when read() did not throw, which would otherwise pass unnoticed.
    ADD_FAILURE() << "accepted a file above the limit";
  } catch (const ImportFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), file + ": too large (" + std::to_string(rows.size()) +
                                               " bytes); expected at most 5000 bytes");
  }
  // The limit itself is still allowed: a file of exactly that many bytes is read in full.
  EXPECT_EQ(InputFile::read(file, TreeFormat::UNKNOWN, rows.size()).content, rows);

  std::string fifo = temp.path() + "/endless";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    // Writing after the reader left raises SIGPIPE in this thread: blocked
    // here, the write fails with EPIPE instead.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The mask belongs to this thread alone, and a SIGPIPE raised by a write goes to the thread
    // that wrote, so blocking it here is enough.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    int fd = open(fifo.c_str(), O_WRONLY);
    writeAll(fd, rows);
    for (int i = 0; i < 1000; ++i) writeAll(fd, "1,0\n");  // far more than the limit
    close(fd);
  });
  try {
    InputFile::read(fifo, TreeFormat::UNKNOWN, 5000);
    ADD_FAILURE() << "accepted a stream above the limit";
  } catch (const ImportFailure& failure) {
    // A stream has no size to ask for beforehand, so the message says "more than" the limit where
    // the one for a file gives the exact size.
    EXPECT_EQ(std::string(failure.what()),
              fifo + ": too large (more than 5000 bytes); expected at most 5000 bytes");
  }
  // The reader stopped at the limit and closed its end: the writer fails.
  writer.join();
}

}  // namespace
