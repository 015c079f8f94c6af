#pragma once
#include <vornis/internal/TreeImporter.h>
#include <cstddef>
#include <string>

namespace vornis {

/// One input read into memory, once, from a single open descriptor: a
/// regular file, or a stream (a pipe, a FIFO, a device, standard input)
/// whose format is told from the bytes already read, so nothing is ever
/// opened twice or read ahead and lost.
struct InputFile {
  /// Refused beyond this size: node ids are 32-bit, and a stream such as
  /// /dev/zero never ends.
  static constexpr std::size_t MAX_BYTES = std::size_t(1) << 32;
  /// How much of a stream is looked at before its format is decided.
  static constexpr std::size_t SNIFF_BYTES = 4096;

  std::string name;     ///< the path, or "<stdin>" for "-"
  std::string content;  ///< every byte of the input
  TreeFormat format = TreeFormat::UNKNOWN;
  /// Set when the content named another format than the extension and was
  /// read as the content says: "name: read as NEXUS, as its content says
  /// (its extension says Newick)".
  std::string note;

  /// Reads path ("-": standard input) in the given format, or detects it
  /// (UNKNOWN) from the extension, then the first bytes. A regular file's
  /// size is checked before anything is read, and a file that ends short of
  /// it is an error; a stream is refused as soon as it passes limit, or
  /// when its first bytes name no format or hold binary data. Waiting for
  /// a FIFO's writer is an ordinary blocking open: a signal ends it and is
  /// reported, never retried. Throws ImportFailure("name: reason").
  static InputFile read(const std::string& path, TreeFormat format, std::size_t limit = MAX_BYTES);
};

/// "name: out of memory after N MB", N the megabytes of input read.
std::string outOfMemoryMessage(const std::string& name, std::size_t bytesRead);

}  // namespace vornis
