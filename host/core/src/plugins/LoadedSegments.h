#pragma once
#include <string>

namespace vornis {

/// Reads one byte of every page of every loadable segment that the dynamic
/// loader mapped from the library of handle (a dlopen handle), the way the
/// process will once it runs the library's code and reads its data. A page
/// of a cut file lies past the end of the file: reading it raises SIGBUS,
/// which then ends the process (the handlers of SIGBUS and SIGSEGV are the
/// default ones while it reads, whatever a sanitizer or the library put
/// there). Segments mapped without read permission are made readable for
/// the read and set back. False with the reason when the library's
/// segments cannot be found. O(pages of the library).
bool readLoadedSegments(void* handle, std::string& reason);

}  // namespace vornis
