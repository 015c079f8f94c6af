#pragma once

namespace vornis {

struct TreeAssembly;

/// A file-system tree whose root is labelled by its full path
/// ("/usr/share/doc", as ncdu and du name it) is labelled by the path's
/// last part instead ("doc", as a folder read directly is), so that a
/// label never holds the path separator; with keepAttributes the full
/// path stays on the root as the text attribute "path". A root of "/" or
/// without a '/' is left alone. O(length of the root's label).
void labelRootByLastPart(TreeAssembly& tree, bool keepAttributes);

}  // namespace vornis
