#include "DelimitedColumns.h"

#include "SourceText.h"

namespace vornis {

void DelimitedColumns::readAgainAsText(Target& target, unsigned rows) {
  target.column->restartAsText();
  RecordReader reader(source, delimiter, dataStart);
  std::vector<Field> fields;
  for (unsigned row = 0; row < rows && reader.read(fields); ++row) {
    std::string_view text = fields[target.field].text;
    if (!text.empty()) target.column->setText(row, text);
  }
}

}  // namespace vornis
