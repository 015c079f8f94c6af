/*
 * Rebuilds a number column as text by re-reading its earlier cells at their saved offsets.
 */
#include "DelimitedColumns.h"

#include "SourceText.h"

namespace vornis {

void DelimitedColumns::readAgainAsText(Target& target, unsigned rows) {
  target.column->restartAsText();
  RecordReader reader(source, delimiter);
  // When addCell calls, starts already includes the current row; rows excludes it, and addCell
  // sets it afterwards.
  for (unsigned row = 0; row < rows && row < target.starts.size(); ++row) {
    std::string_view text = reader.fieldAt(target.starts[row]).text;
    if (!text.empty()) target.column->setText(row, text);
  }
  std::vector<std::uint32_t>().swap(target.starts);
}

}  // namespace vornis
