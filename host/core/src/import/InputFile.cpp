#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "FormatSniffer.h"
#include "ImportFailure.h"
#include "SourceText.h"
#include "Zstd.h"

namespace vornis {

namespace {

constexpr std::size_t CHUNK = std::size_t(1) << 16;

std::string describeBytes(std::size_t bytes) {
  if (bytes % (std::size_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (std::size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Closes the descriptor it opened (standard input stays open).
struct Descriptor {
  int fd = -1;
  bool owned = false;
  ~Descriptor() {
    if (owned && fd >= 0) close(fd);
  }
};

class Reader {
 public:
  Reader(InputFile& input, std::size_t limit) : input(input), limit(limit) {}

  void open(const std::string& path) {
    if (path == "-") {
      file.fd = STDIN_FILENO;
      return;
    }
    // A FIFO without a writer blocks here, as it would for cat. A signal
    // whose handler does not restart calls ends the wait with EINTR, which
    // is reported rather than retried.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) failErrno("cannot read");
    file.owned = true;
  }

  void readAll(TreeFormat requested) {
    struct stat info;
    if (fstat(file.fd, &info) != 0) failErrno("cannot read");
    if (S_ISDIR(info.st_mode)) fail("is a folder; expected a file");
    if (S_ISREG(info.st_mode)) {
      // Standard input redirected from a file may have been read in part.
      off_t at = lseek(file.fd, 0, SEEK_CUR);
      off_t left = info.st_size - (at > 0 && at <= info.st_size ? at : 0);
      readRegular(static_cast<std::size_t>(left));
      decompressIfZstd();
      input.format = requested != TreeFormat::UNKNOWN
                         ? resolveRequested(requested, head())
                         : formatFromNameAndContent(input.name, input.content, &input.note);
    } else {
      readStream(requested);
    }
  }

 private:
  // The size is checked before reading; the file must then hold at least
  // that much (a file cut while read is an error, not a shorter tree). Some
  // files (under /proc) claim 0 bytes: they are read to their end.
  void readRegular(std::size_t size) {
    if (size > limit)
      fail("too large (" + std::to_string(size) + " bytes); expected at most " +
           describeBytes(limit));
    grow(size);
    while (input.content.size() < size && readChunk(size - input.content.size())) {
    }
    if (input.content.size() < size)
      fail("truncated while read: " + std::to_string(input.content.size()) + " of " +
           std::to_string(size) + " bytes");
    while (readChunk(CHUNK)) {
    }
  }

  // What the format is told from: the first bytes.
  std::string_view head() const {
    return std::string_view(input.content).substr(0, InputFile::SNIFF_BYTES);
  }

  // Compressed content is replaced by what it decompresses to, within the
  // same limit.
  void decompressIfZstd() {
    if (!isZstd(input.content)) return;
    std::string compressed;
    compressed.swap(input.content);
    try {
      input.content = decompressZstd(compressed, input.name, limit);
    } catch (const std::bad_alloc&) {
      throw ImportFailure(outOfMemoryMessage(input.name, compressed.size()));
    }
  }

  // A stream is read once; its first bytes decide the format, so an
  // endless stream of zeros or noise is refused at once. A zstd stream is
  // read whole and decompressed before its content is looked at.
  void readStream(TreeFormat requested) {
    bool more = true;
    while (more && input.content.size() < InputFile::SNIFF_BYTES)
      more = readChunk(InputFile::SNIFF_BYTES - input.content.size());
    if (isZstd(input.content)) {
      while (more) more = readChunk(CHUNK);
      decompressIfZstd();
      more = false;
    }
    std::string_view head = this->head();
    std::size_t zero = head.find('\0');
    if (zero != std::string_view::npos)
      SourceText(head, input.name, nullptr).fail(zero, "binary data (a NUL byte); expected text");
    input.format = requested != TreeFormat::UNKNOWN
                       ? resolveRequested(requested, head)
                       : formatFromNameAndContent(input.name, head, &input.note);
    if (input.format == TreeFormat::UNKNOWN) {
      if (!more && head.find_first_not_of(" \t\r\n") == std::string_view::npos)
        fail("empty input; expected a tree");
      fail(unknownFormatMessage(head));
    }
    while (more) more = readChunk(CHUNK);
  }

  // Reads up to want bytes (at most one chunk) at the end of the content;
  // false at the end of the input. Fails beyond the limit.
  bool readChunk(std::size_t want) {
    std::string& content = input.content;
    if (want > CHUNK) want = CHUNK;
    std::size_t used = content.size();
    if (used + want > limit) want = limit - used + 1;  // one byte more tells "too large"
    if (want == 0) return false;
    grow(used + want);
    content.resize(used + want);
    ssize_t got = ::read(file.fd, &content[used], want);
    if (got < 0) {
      int saved = errno;
      content.resize(used);
      errno = saved;
      failErrno("cannot read");
    }
    content.resize(used + static_cast<std::size_t>(got));
    if (content.size() > limit)
      fail("too large (more than " + describeBytes(limit) + "); expected at most " +
           describeBytes(limit));
    return got > 0;
  }

  // Room for size bytes; growth doubles, so a stream costs amortised
  // linear copying. An allocation that fails is reported with how much
  // had been read.
  void grow(std::size_t size) {
    std::string& content = input.content;
    if (size <= content.capacity()) return;
    try {
      std::size_t doubled = std::min(2 * content.size(), limit + 1);
      content.reserve(std::max(size, doubled));
    } catch (const std::bad_alloc&) {
      throw ImportFailure(outOfMemoryMessage(input.name, content.size()));
    }
  }

  [[noreturn]] void failErrno(const char* what) {
    fail(std::string(what) + ": " + std::strerror(errno));
  }
  [[noreturn]] void fail(const std::string& reason) {
    throw ImportFailure(input.name + ": " + reason);
  }

  InputFile& input;
  std::size_t limit;
  Descriptor file;
};

}  // namespace

std::string outOfMemoryMessage(const std::string& name, std::size_t bytesRead) {
  return name + ": out of memory after " + std::to_string(bytesRead / 1000000) + " MB";
}

InputFile InputFile::read(const std::string& path, TreeFormat format, std::size_t limit) {
  InputFile input;
  input.name = path == "-" ? "<stdin>" : path;
  Reader reader(input, limit);
  reader.open(path);
  reader.readAll(format);
  return input;
}

}  // namespace vornis
