#pragma once
#include <string>

namespace vornis {

/// Whether the file at path can be handed to the dynamic loader without
/// crashing the process. The loader maps an ELF library's segments as its
/// program headers describe them; a truncated file whose segments reach past
/// its end is mapped all the same and the first access beyond the end kills
/// the process with SIGBUS. Such a file is refused here with the reason.
/// Files that are not ELF, or not readable, pass: the loader reports them.
bool libraryFileIsComplete(const std::string& path, std::string& reason);

}  // namespace vornis
