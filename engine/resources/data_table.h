#pragma once
// The result of one query: the column names in result order and the rows. Built by
// SQLTools::ExecuteQuery on the calling thread and handed back by value.

#include <string>
#include <vector>

#include "engine/resources/data_row.h"

namespace orv {

class DataTable {
 public:
  DataTable() = default;
  explicit DataTable(std::vector<std::string> columns) : Columns(std::move(columns)) {}

  // The row at the index; an index outside the rows throws std::out_of_range (a caller fault).
  const DataRow& operator[](size_t row) const { return Rows.at(row); }
  DataRow& operator[](size_t row) { return Rows.at(row); }

  // One value per column, stored under the column names. A count that differs from the column
  // count logs "The number of values in the row must match the number of column", adds nothing
  // and returns false.
  bool AddRow(std::vector<DataValue> values);

  std::vector<std::string> Columns;
  std::vector<DataRow> Rows;
};

}  // namespace orv
