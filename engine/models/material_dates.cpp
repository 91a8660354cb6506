/*
 * Turns the JSON text of a material description into records. ReadMaterialDates starts the read,
 * and the from_json overloads descend from the description to its attributes, their optional parts
 * and the vector or texture inside. A value of the wrong type throws and so ends the whole read,
 * except in the texture members read loosely, where it just leaves the default.
 */
#include "engine/models/material_dates.h"

#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/foundation/json_helper.h"

namespace orv {
namespace {

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// The member `key` of object `j` when it is there and not null.
const nlohmann::json* Member(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// An integer JSON number that fits 32 bits.
bool IsInt32(const nlohmann::json& v) {
  // Unsigned values are tested first, as uint64_t. Read as int64_t, 18446744073709551615 would
  // become -1 and pass the range test below; here it exceeds 2147483647 and is refused.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= INT32_MAX;
  return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
}

// Leaves `out` untouched when the member is missing or null; otherwise get_to converts the value
// and throws if its type does not fit.
template <typename T>
void ReadMember(const nlohmann::json& j, const char* key, T& out) {
  if (const auto* m = Member(j, key)) m->get_to(out);
}

// A member kept only when it has the expected kind of value.
template <typename T>
void ReadLoose(const nlohmann::json& j, const char* key, T& out) {
  const auto* m = Member(j, key);
  if (m == nullptr) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (m->is_string()) out = m->get<std::string>();
  } else {
    // A fraction such as 1.5 or an integer past 32 bits is passed over silently, and `out` keeps
    // its default.
    if (IsInt32(*m)) out = m->get<T>();
  }
}

// A triple {"Item1": name, "Item2": type, "Item3": value}.
template <typename V>
void ReadPart(const nlohmann::json& j, const char* key,
              std::optional<Tuple<std::string, MaterialAttributeType, V>>& out) {
  const auto* m = Member(j, key);
  if (m == nullptr) return;
  if (!m->is_object()) Fail(std::string(key) + " is not an object");
  // The part is present from here on, whatever it holds: {"attribute": {}} gives a part with
  // default members, while a missing or null "attribute" gives no part.
  auto& part = out.emplace();
  ReadMember(*m, "Item1", part.Item1);
  if (const auto* type = Member(*m, "Item2")) {
    if (!IsInt32(*type)) Fail(std::string(key) + ".Item2 is not an attribute type");
    // The number is not checked against the enumerators, so code that reads Item2 must cope with a
    // value outside them.
    part.Item2 = static_cast<MaterialAttributeType>(type->get<int>());
  }
  ReadMember(*m, "Item3", part.Item3);
}

}  // namespace

void from_json(const nlohmann::json& j, MaterialVector& v) {
  if (!j.is_object()) Fail("a vector is not an object");
  ReadMember(j, "x", v.x);
  ReadMember(j, "y", v.y);
  ReadMember(j, "z", v.z);
  ReadMember(j, "w", v.w);
}

void from_json(const nlohmann::json& j, MaterialTexData& t) {
  if (!j.is_object()) Fail("texture data is not an object");
  ReadMember(j, "textureName", t.textureName);
  ReadLoose(j, "bundleDir", t.bundleDir);
  ReadLoose(j, "x", t.x);
  ReadLoose(j, "y", t.y);
}

void from_json(const nlohmann::json& j, SerializaMaterialAttribute& a) {
  if (!j.is_object()) Fail("an attribute is not an object");
  ReadPart(j, "attribute", a.attribute);
  ReadPart(j, "attributeTex", a.attributeTex);
  ReadPart(j, "attributeFloat", a.attributeFloat);
}

void from_json(const nlohmann::json& j, MaterialDates& d) {
  if (!j.is_object()) Fail("a description is not an object");
  ReadMember(j, "shader", d.shader);
  if (const auto* list = Member(j, "materialAttributes")) {
    if (!list->is_array()) Fail("materialAttributes is not a list");
    d.materialAttributes.reserve(list->size());
    for (const auto& item : *list) {
      // A null entry of the list is an attribute with no part.
      auto& a = d.materialAttributes.emplace_back();
      if (!item.is_null()) from_json(item, a);
    }
  }
}

void from_json(const nlohmann::json& j, ModelMatDependencies& d) {
  if (!j.is_object()) Fail("dependencies are not an object");
  ReadMember(j, "name", d.name);
  ReadMember(j, "dependencies", d.dependencies);
}

MaterialDatesPtr ReadMaterialDates(std::string_view json) {
  auto d = JsonHelper::ToObject<MaterialDates>(json);
  if (!d) return nullptr;
  return std::make_shared<const MaterialDates>(std::move(*d));
}

}  // namespace orv
