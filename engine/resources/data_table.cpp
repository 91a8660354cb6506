/*
 * Turns a list of values into a named row, pairing each value with its column by position.
 */
#include "engine/resources/data_table.h"

#include "engine/log/q_log.h"

namespace orv {

bool DataTable::AddRow(std::vector<DataValue> values) {
  if (values.size() != Columns.size()) {
    QLog::LogError("The number of values in the row must match the number of column");
    return false;
  }
  DataRow row;
  // With a repeated column name the later value overwrites the earlier.
  for (size_t i = 0; i < values.size(); ++i) row.Set(Columns[i], std::move(values[i]));
  Rows.push_back(std::move(row));
  return true;
}

}  // namespace orv
