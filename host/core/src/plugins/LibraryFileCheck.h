#pragma once
#include <sys/stat.h>

#include <string>

namespace vornis {

/// Whether the file at path can be handed to the dynamic loader, with the
/// reason when it cannot. It refuses, without blocking on it:
/// - anything but a regular file (a FIFO named *.so would block the open,
///   a folder or a device is no library);
/// - an ELF file this process cannot load: 32-bit or 64-bit when the process
///   is the other, another byte order, another processor, an executable or
///   an object file (the dynamic loader's own messages for these are
///   misleading, for another processor even "No such file or directory");
/// - a truncated ELF library whose segments reach past its end (the loader
///   maps it all the same and the first access beyond the end kills the
///   process with SIGBUS), or whose sections do (its section headers, which
///   linkers write last, are gone after a cut anywhere; the loader does not
///   read them, but a reader of the debug information does).
/// Files that are not ELF, or not readable, pass: the loader reports them.
bool libraryFileIsLoadable(const std::string& path, std::string& reason);

/// Whether a file of that status may be a library: a regular file. Otherwise
/// the reason names what it is ("a FIFO, not a library file").
bool isRegularFile(const struct stat& status, std::string& reason);

/// The processor this process runs on, as the messages name it ("x86-64").
std::string hostArchitectureName();

}  // namespace vornis
