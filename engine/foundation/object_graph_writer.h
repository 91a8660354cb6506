#pragma once
// Writes the binary object-graph format record by record, exactly as told, beside the reader:
// objects serialise themselves with it (FileHelperEx::SerializeObject), the scene tools build
// whole trees with it, and tests build damaged and hostile streams with it. Values of primitive
// members are written with the typed helpers between the records. One writer per stream; not
// thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/object_graph_format.h"

namespace orv {

class ObjectGraphWriter {
 public:
  struct Member {
    std::string name;
    uint8_t type = object_graph::kObject;  // a BinaryType
    uint8_t primitive = 0;                 // kPrimitive, kPrimitiveArray: the primitive code
    std::string class_name;                // kSystemClass, kClass
    int32_t library = 0;                   // kClass
  };

  void Header(int32_t root_id, int32_t major = 1, int32_t minor = 0);
  void Library(int32_t id, std::string_view name);
  // With `library` 0 a system class record (no library id).
  void Class(int32_t id, std::string_view name, const std::vector<Member>& members,
             int32_t library);
  // A class record without member types (the engine refuses these).
  void ClassWithoutTypes(int32_t id, std::string_view name, const std::vector<std::string>& names,
                         int32_t library);
  void ClassWithId(int32_t id, int32_t metadata_id);
  void String(int32_t id, std::string_view text);
  void Reference(int32_t id);
  void Null();
  // A run of `n` nulls (the one-byte form below 256).
  void NullRun(int32_t n);
  void ArrayOfStrings(int32_t id, int32_t length);
  void ArrayOfObjects(int32_t id, int32_t length);
  void ArrayOfPrimitives(int32_t id, int32_t length, uint8_t primitive);
  // A one-dimensional typed array of class elements.
  void ArrayOfClass(int32_t id, int32_t length, std::string_view class_name, int32_t library);
  void BoxedInt32(int32_t v);
  void End();

  // Raw values.
  void Byte(uint8_t v) { bytes_.push_back(v); }
  void Int32(int32_t v);
  void Double(double v);
  // 7-bit length groups, then the bytes.
  void Text(std::string_view text);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void MemberTypes(const std::vector<Member>& members);
  std::vector<uint8_t> bytes_;
};

}  // namespace orv
