#pragma once
// A data-only reader of the published binary object-graph format that the scene authoring tools
// write their article trees in (a stream header, libraries, class records with member types,
// strings, references, nulls, arrays and boxed primitives, then a message end). It never creates
// anything from a type name: it gives back the records as plain data, checked whole, for a caller
// that maps the members it knows onto its own types. Stateless; any thread.
//
// Limits, since the stream is downloaded data: at most kMaxItems records and array elements in
// all (every null of a null run counted); string lengths, member counts and array lengths bounded
// by the bytes left or by the budget before anything is sized from them; object ids unique and
// every reference resolved; class records nested inline at most kMaxInlineDepth deep. Class
// records without member types and remoting messages are refused.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct ObjectGraph {
  enum class ValueKind : uint8_t { Null, Bool, Int, UInt, Float, Text, Object };
  // One member or array element: a primitive, a text (index into `texts`), or an object by id.
  struct Value {
    ValueKind kind = ValueKind::Null;
    int32_t ref = 0;    // Object: the object's id; Text: the index into `texts`
    uint64_t bits = 0;  // Bool, Int (two's complement), UInt; Float as the double's bits

    int64_t AsInt() const { return static_cast<int64_t>(bits); }
    double AsDouble() const;
    bool IsNumber() const {
      return kind == ValueKind::Int || kind == ValueKind::UInt || kind == ValueKind::Float ||
             kind == ValueKind::Bool;
    }
    // Any number as a double (integers converted).
    double Number() const;
  };
  // The metadata of a class record, shared by every ClassWithId record that names it.
  struct ClassShape {
    std::string name;
    std::vector<std::string> members;
  };
  enum class ObjectKind : uint8_t { Class, String, Array };
  struct Object {
    ObjectKind kind = ObjectKind::Class;
    int32_t id = 0;
    uint32_t shape = 0;  // Class: index into `shapes`
    uint32_t first = 0;  // Class, Array: first value in `values`; String: index into `texts`
    uint32_t count = 0;  // Class: member count; Array: element count
  };

  // The object with `id`, or null.
  const Object* Find(int32_t id) const;
  const Object* Root() const { return Find(root_id); }
  std::span<const Value> Values(const Object& o) const {
    return {values.data() + o.first, o.kind == ObjectKind::String ? 0 : o.count};
  }
  // The member name after its last '+' (base classes' members carry their class name in front).
  std::string_view MemberName(const Object& o, size_t i) const;
  // The member of a class object by its short name, or null.
  const Value* Member(const Object& o, std::string_view name) const;

  int32_t root_id = 0;
  std::vector<Object> objects;
  std::vector<Value> values;
  std::vector<std::string> texts;
  std::vector<ClassShape> shapes;
  // (id, index into objects), sorted by id.
  std::vector<std::pair<int32_t, uint32_t>> index;
};

class ObjectGraphReader {
 public:
  static constexpr size_t kMaxItems = 1'000'000;
  static constexpr int kMaxInlineDepth = 256;

  // The whole stream as a checked graph; none with the reason in `error`.
  static std::optional<ObjectGraph> Read(std::span<const uint8_t> bytes, std::string* error);
};

}  // namespace orv
