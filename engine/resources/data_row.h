#pragma once
// One row of a query result: column name to value. A value is a 32-bit integer, a double, text,
// bytes or none (SQL NULL, and also what a column the row lacks reads as). Plain value type; no
// thread affinity.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv {

using DataValue = std::variant<std::monostate, int32_t, double, std::string, std::vector<uint8_t>>;

class DataRow {
 public:
  // None (monostate) when the row has no such column.
  const DataValue& operator[](std::string_view column) const;
  void Set(const std::string& column, DataValue value);

  // Typed reads: the value when the column holds that type, otherwise none.
  std::optional<int32_t> GetInt(std::string_view column) const;
  std::optional<double> GetDouble(std::string_view column) const;
  std::optional<std::string> GetString(std::string_view column) const;
  std::optional<std::vector<uint8_t>> GetBytes(std::string_view column) const;

  size_t size() const { return values_.size(); }

 private:
  std::map<std::string, DataValue, std::less<>> values_;
};

}  // namespace orv
