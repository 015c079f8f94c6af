/*
 * Shortens the label of node 0 from a path to its last part.
 */
#include "RootPath.h"

#include "AttributeColumn.h"
#include "TreeAssembly.h"

namespace vornis {

void labelRootByLastPart(TreeAssembly& tree, bool keepAttributes) {
  if (tree.size() == 0) return;
  std::string& label = tree.labels[0];
  std::size_t end = label.size();
  while (end > 1 && label[end - 1] == '/') --end;
  // For "/usr/share/", end is 10 and slash 4, so the label becomes "share" and "path" keeps the
  // trailing slash.
  const std::size_t slash = label.rfind('/', end - 1);
  if (end <= 1 || slash == std::string::npos) return;
  const std::string full = label;
  label = full.substr(slash + 1, end - slash - 1);
  if (!keepAttributes) return;
  if (AttributeColumn* path = tree.attributes.add("path")) path->setText(0, full);
}

}  // namespace vornis
