/*
 * Stores one value per column name and reads it back by type; the typed getters all go through
 * operator[], so a missing column and a wrong type both end as none.
 */
#include "engine/resources/data_row.h"

namespace orv {
namespace {

template <typename T>
std::optional<T> Typed(const DataValue& v) {
  // The held type must match exactly: an int32_t 5 read through GetDouble gives none, not 5.0.
  if (const T* p = std::get_if<T>(&v)) return *p;
  return std::nullopt;
}

}  // namespace

const DataValue& DataRow::operator[](std::string_view column) const {
  // Static, so the reference returned for a missing column stays valid after the call.
  static const DataValue kNone;
  auto it = values_.find(column);
  return it == values_.end() ? kNone : it->second;
}

void DataRow::Set(const std::string& column, DataValue value) {
  values_[column] = std::move(value);
}

std::optional<int32_t> DataRow::GetInt(std::string_view column) const {
  return Typed<int32_t>((*this)[column]);
}
std::optional<double> DataRow::GetDouble(std::string_view column) const {
  return Typed<double>((*this)[column]);
}
std::optional<std::string> DataRow::GetString(std::string_view column) const {
  return Typed<std::string>((*this)[column]);
}
std::optional<std::vector<uint8_t>> DataRow::GetBytes(std::string_view column) const {
  return Typed<std::vector<uint8_t>>((*this)[column]);
}

}  // namespace orv
