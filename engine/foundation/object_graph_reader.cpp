/*
 * Parses a binary object-graph stream into flat lists of objects, values, texts and class shapes.
 * Read hands the bytes to a Parser, which walks the records once and recurses into those standing
 * inline in a member or array slot. References stay plain ids during the walk; after the end
 * record, Resolve builds the sorted index that Find searches and checks them all. Each step
 * returns false on failure, which unwinds the whole walk, and Read then answers no graph.
 */
#include "engine/foundation/object_graph_reader.h"

#include "engine/foundation/object_graph_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace orv {

namespace {

using Value = ObjectGraph::Value;
using ValueKind = ObjectGraph::ValueKind;
using ObjectKind = ObjectGraph::ObjectKind;
using namespace object_graph;  // NOLINT: the format's record, member and primitive codes

// Codes run from 1 to 16 with a hole at 4; kNull (17) and kPrimitiveString (18) are refused.
bool ValidPrimitive(uint8_t code) { return code >= kBoolean && code <= kUInt64 && code != 4; }

// The fewest bytes one value of a primitive takes (a text's length byte, a char's lead byte).
size_t MinPrimitiveSize(uint8_t code) {
  // A lower bound is enough: it lets a claimed array length be refused before memory is reserved
  // for it.
  switch (code) {
    case kInt16:
    case kUInt16:
      return 2;
    case kInt32:
    case kUInt32:
    case kSingle:
      return 4;
    case kDouble:
    case kInt64:
    case kUInt64:
    case kTimeSpan:
    case kDateTime:
      return 8;
    default:
      return 1;
  }
}

// What is needed to decode the members of a class, kept so that later records can reuse it. Both
// vectors have one entry per member; graph_shape is the index in ObjectGraph::shapes, where the
// names are.
struct Shape {
  uint32_t graph_shape = 0;
  std::vector<uint8_t> types;       // BinaryType per member
  std::vector<uint8_t> primitives;  // the primitive code of kPrimitive members
};

// Holds the state of a single pass over the bytes. It fills the caller's graph in place and keeps
// a view of the bytes, so both must outlive it.
class Parser {
 public:
  Parser(std::span<const uint8_t> bytes, ObjectGraph& graph) : data_(bytes), g_(graph) {}

  bool Run() {
    uint8_t type = 0;
    if (!U8(type)) return false;
    if (type != kHeader) return Fail("the stream does not start with a header record");
    int32_t header_id = 0, major = 0, minor = 0;
    if (!I32(g_.root_id) || !I32(header_id) || !I32(major) || !I32(minor)) return false;
    if (major != 1 || minor != 0) {
      return Fail("unknown format version " + std::to_string(major) + "." + std::to_string(minor));
    }
    if (!Charge(1)) return false;
    for (;;) {
      if (!U8(type)) return false;
      // The end record stops the walk, whatever bytes follow it.
      if (type == kMessageEnd) break;
      if (type == kLibrary) {
        if (!ReadLibrary()) return false;
        continue;
      }
      if (!IsObjectRecord(type)) {
        return Fail("record type " + std::to_string(type) + " where an object must stand");
      }
      // A slot needs the resulting reference; at the top level the object is already stored in the
      // graph, so it is dropped.
      Value ignored;
      if (!ReadObject(type, 0, ignored)) return false;
    }
    return Resolve();
  }

  const std::string& error() const { return error_; }

 private:
  static bool IsObjectRecord(uint8_t type) {
    switch (type) {
      case kClassWithId:
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes:
      case kObjectString:
      case kBinaryArray:
      case kArraySinglePrimitive:
      case kArraySingleObject:
      case kArraySingleString:
        return true;
      default:
        return false;
    }
  }

  bool Fail(std::string message) {
    // The first message wins. A short read fails before pos_ moves, so the offset given is where
    // that field starts.
    if (error_.empty()) error_ = std::move(message) + " (at byte " + std::to_string(pos_) + ")";
    return false;
  }
  size_t Left() const { return data_.size() - pos_; }

  bool Charge(uint64_t n) {
    // Subtracting from the limit avoids overflow for a huge n, as items_ stays at or below
    // kMaxItems. With 10 items left, n = 10 passes and n = 11 fails.
    if (n > ObjectGraphReader::kMaxItems - items_) {
      return Fail("more than 1000000 records and array elements");
    }
    items_ += static_cast<size_t>(n);
    return true;
  }

  bool Raw(void* out, size_t n) {
    if (Left() < n) return Fail("the stream ends inside a record");
    // Little-endian fields on a little-endian machine.
    std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool U8(uint8_t& v) { return Raw(&v, 1); }
  bool I32(int32_t& v) { return Raw(&v, 4); }

  // A length-prefixed UTF-8 string: the length in 7-bit groups, at most five of them.
  bool Lps(std::string& out) {
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b = 0;
      if (!U8(b)) return false;
      // The fifth group starts at bit 28, so just three of its bits fit below 2^31. The test also
      // refuses a continuation bit there, which ends the loop. Example: bytes 0xAC 0x02 give 44 +
      // (2 << 7) = 300.
      if (shift == 28 && b > 0x07) return Fail("a string length over 2^31 - 1");
      length |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    // Checked before the copy, so a false length neither allocates nor reads past the end.
    if (length > Left()) return Fail("a string longer than the bytes left");
    out.assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool NewId(int32_t id) {
    // Duplicate ids are not looked for here: ReadClass finds a repeated class definition, Resolve
    // any other repeat.
    if (id == 0) return Fail("an object id of 0");
    return true;
  }

  uint32_t AddText(std::string text) {
    g_.texts.push_back(std::move(text));
    return static_cast<uint32_t>(g_.texts.size() - 1);
  }

  bool ReadLibrary() {
    int32_t id = 0;
    std::string name;
    if (!Charge(1) || !I32(id) || !Lps(name)) return false;
    // The id alone is remembered, for class records that name it later; the name is read to get
    // past it.
    if (!libraries_.emplace(id, true).second) {
      return Fail("library id " + std::to_string(id) + " is used twice");
    }
    return true;
  }

  // A fixed-size little-endian value of type T, kept as `kind`.
  template <typename T>
  bool Fixed(ValueKind kind, Value& v) {
    T x{};
    if (!Raw(&x, sizeof(T))) return false;
    v.kind = kind;
    // Widens to 64 bits without changing the value: a float is stored as the bits of a double, and
    // signed types are sign-extended, so an int8_t of -1 sets all 64 bits.
    if constexpr (std::is_floating_point_v<T>) {
      const double d = x;
      std::memcpy(&v.bits, &d, 8);
    } else if constexpr (std::is_signed_v<T>) {
      v.bits = static_cast<uint64_t>(int64_t{x});
    } else {
      v.bits = uint64_t{x};
    }
    return true;
  }

  bool ReadPrimitive(uint8_t code, Value& v) {
    v = Value{};
    switch (code) {
      case kBoolean:
        if (!Fixed<uint8_t>(ValueKind::Bool, v)) return false;
        // Any nonzero byte means true and is stored as 1, so Number gives exactly 0 or 1.
        v.bits = v.bits != 0;
        return true;
      case kByte:
        return Fixed<uint8_t>(ValueKind::UInt, v);
      case kSByte:
        return Fixed<int8_t>(ValueKind::Int, v);
      case kChar: {
        // One UTF-8 encoded character; its lead byte tells the length.
        uint8_t lead = 0;
        if (!U8(lead)) return false;
        // Example: a lead byte of 0x41 stands alone, 0xC3 takes one more byte, 0xE2 two and 0xF0
        // three.
        const size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        if (Left() < extra) return Fail("the stream ends inside a character");
        std::string text(1, static_cast<char>(lead));
        text.append(reinterpret_cast<const char*>(data_.data() + pos_), extra);
        pos_ += extra;
        v.kind = ValueKind::Text;
        v.ref = static_cast<int32_t>(AddText(std::move(text)));
        return true;
      }
      // A decimal arrives as length-prefixed text and stays text, so Number answers 0.0 for it.
      case kDecimal:
      case kPrimitiveString: {
        std::string text;
        if (!Lps(text)) return false;
        v.kind = ValueKind::Text;
        v.ref = static_cast<int32_t>(AddText(std::move(text)));
        return true;
      }
      case kDouble:
        return Fixed<double>(ValueKind::Float, v);
      case kSingle:
        return Fixed<float>(ValueKind::Float, v);
      case kInt16:
        return Fixed<int16_t>(ValueKind::Int, v);
      case kInt32:
        return Fixed<int32_t>(ValueKind::Int, v);
      case kInt64:
      case kTimeSpan:
        return Fixed<int64_t>(ValueKind::Int, v);
      case kUInt16:
        return Fixed<uint16_t>(ValueKind::UInt, v);
      case kUInt32:
        return Fixed<uint32_t>(ValueKind::UInt, v);
      case kUInt64:
      // Kept as the raw 64 bits; nothing here interprets them as a date.
      case kDateTime:
        return Fixed<uint64_t>(ValueKind::UInt, v);
      default:
        return Fail("unknown primitive type " + std::to_string(code));
    }
  }

  bool ReadPrimitiveCode(uint8_t& code) {
    if (!U8(code)) return false;
    if (!ValidPrimitive(code)) return Fail("unknown primitive type " + std::to_string(code));
    return true;
  }

  // The extra information a member type carries; only a primitive's code is kept.
  bool ReadTypeInfo(uint8_t binary_type, uint8_t& primitive) {
    primitive = 0;
    std::string ignored;
    int32_t library = 0;
    // The extra fields must be consumed even when their content is dropped, or the next field
    // would be read from the wrong place.
    switch (binary_type) {
      case kPrimitive:
      case kPrimitiveArray:
        return ReadPrimitiveCode(primitive);
      case kSystemClass:
        return Lps(ignored);
      case kClass:
        return Lps(ignored) && I32(library);
      case kString:
      case kObject:
      case kObjectArray:
      case kStringArray:
        return true;
      default:
        return Fail("unknown member type " + std::to_string(binary_type));
    }
  }

  // One slot of a member list or an array: a record, or a run of nulls filling up to `room`
  // slots. Appends what it read to `out`.
  bool ReadSlot(int depth, size_t room, std::vector<Value>& out) {
    uint8_t type = 0;
    if (!U8(type)) return false;
    // Library records may stand in front of the value; they fill no slot.
    while (type == kLibrary) {
      if (!ReadLibrary() || !U8(type)) return false;
    }
    Value v;
    switch (type) {
      case kObjectNull:
        if (!Charge(1)) return false;
        // A default Value stands for null, here and in the null runs below.
        out.push_back(v);
        return true;
      case kNullMultiple256:
      case kNullMultiple: {
        uint32_t n = 0;
        if (type == kNullMultiple256) {
          uint8_t b = 0;
          if (!U8(b)) return false;
          n = b;
        } else {
          int32_t c = 0;
          if (!I32(c)) return false;
          if (c < 0) return Fail("a negative null run");
          n = static_cast<uint32_t>(c);
        }
        // With three slots left, a run of 3 fits and a run of 4 fails, so a run cannot spill past
        // its member list or array.
        if (n == 0 || n > room)
          return Fail("a null run of " + std::to_string(n) + " where " + std::to_string(room) +
                      " slots are left");
        // Charged before the insert, since a run of a few bytes can ask for a huge number of
        // slots.
        if (!Charge(n)) return false;
        out.insert(out.end(), n, v);
        return true;
      }
      case kMemberReference: {
        // The target may come later in the stream, so its existence is checked in Resolve.
        if (!Charge(1) || !I32(v.ref)) return false;
        v.kind = ValueKind::Object;
        out.push_back(v);
        return true;
      }
      case kMemberPrimitiveTyped: {
        uint8_t code = 0;
        if (!Charge(1) || !ReadPrimitiveCode(code) || !ReadPrimitive(code, v)) return false;
        out.push_back(v);
        return true;
      }
      default:
        if (!IsObjectRecord(type)) {
          return Fail("record type " + std::to_string(type) + " where a value must stand");
        }
        // The inline object is stored in the graph by itself and v becomes a reference to its id,
        // so inline and referenced objects look alike afterwards.
        if (!ReadObject(type, depth + 1, v)) return false;
        out.push_back(v);
        return true;
    }
  }

  // `count` values of the given types (a member list) or of one type (an array).
  bool ReadValues(int depth, size_t count, const uint8_t* types, const uint8_t* primitives,
                  bool one_type, std::vector<Value>& out) {
    out.reserve(count);
    while (out.size() < count) {
      // Progress is measured by out.size() because one null run can fill several slots: a run of 2
      // read at slot 1 continues with types[3].
      const size_t i = one_type ? 0 : out.size();
      // Values of a primitive type stand bare in the stream, with no record type byte before them.
      if (types[i] == kPrimitive) {
        Value v;
        if (!ReadPrimitive(primitives[i], v)) return false;
        out.push_back(v);
      } else if (!ReadSlot(depth, count - out.size(), out)) {
        return false;
      }
    }
    return true;
  }

  uint32_t AddObject(ObjectKind kind, int32_t id, uint32_t shape, std::vector<Value>&& values,
                     uint32_t text = 0) {
    ObjectGraph::Object o;
    o.kind = kind;
    o.id = id;
    o.shape = shape;
    if (kind == ObjectKind::String) {
      o.first = text;
    } else {
      // Call this once the values are complete, so that they form one unbroken run. If a class
      // with two members holds an inline class with three, the inner one gets first = 0 and count
      // = 3, the outer one first = 3 and count = 2.
      o.first = static_cast<uint32_t>(g_.values.size());
      o.count = static_cast<uint32_t>(values.size());
      g_.values.insert(g_.values.end(), values.begin(), values.end());
    }
    g_.objects.push_back(o);
    return static_cast<uint32_t>(g_.objects.size() - 1);
  }

  bool ReadClassInfo(int32_t& id, ObjectGraph::ClassShape& shape) {
    int32_t count = 0;
    if (!I32(id) || !NewId(id) || !Lps(shape.name) || !I32(count)) return false;
    // Each member name takes at least its length byte.
    if (count < 0 || static_cast<size_t>(count) > Left()) {
      return Fail("a member count of " + std::to_string(count) + " for " + std::to_string(Left()) +
                  " bytes left");
    }
    shape.members.resize(static_cast<size_t>(count));
    for (auto& m : shape.members) {
      if (!Lps(m)) return false;
    }
    return true;
  }

  bool ReadClass(uint8_t type, int depth, Value& out) {
    if (!Charge(1)) return false;
    int32_t id = 0;
    const Shape* shape = nullptr;
    // This form carries no definition of its own: it names the id of an earlier class record and
    // reuses that record's shape.
    if (type == kClassWithId) {
      int32_t metadata = 0;
      if (!I32(id) || !NewId(id) || !I32(metadata)) return false;
      const auto it = shapes_.find(metadata);
      if (it == shapes_.end()) {
        return Fail("class metadata " + std::to_string(metadata) + " is not defined before");
      }
      shape = &it->second;
    } else {
      ObjectGraph::ClassShape info;
      if (!ReadClassInfo(id, info)) return false;
      Shape s;
      s.types.resize(info.members.size());
      s.primitives.resize(info.members.size());
      // All type bytes come first, followed by the extra information in the same member order,
      // hence two loops.
      for (auto& t : s.types) {
        if (!U8(t)) return false;
      }
      for (size_t i = 0; i < s.types.size(); ++i) {
        if (!ReadTypeInfo(s.types[i], s.primitives[i])) return false;
      }
      if (type == kClassWithMembersAndTypes) {
        int32_t library = 0;
        if (!I32(library)) return false;
        if (!libraries_.contains(library)) {
          return Fail("class " + info.name + " names library " + std::to_string(library) +
                      " that is not defined before");
        }
      }
      s.graph_shape = static_cast<uint32_t>(g_.shapes.size());
      g_.shapes.push_back(std::move(info));
      // Registered before the values are read, so an inline member can already reuse this shape,
      // as a list node holding the next node does.
      auto [it, fresh] = shapes_.emplace(id, std::move(s));
      if (!fresh) return Fail("object id " + std::to_string(id) + " is used twice");
      shape = &it->second;
    }
    // Collected locally because nested objects append their own values to the graph meanwhile.
    std::vector<Value> values;
    const size_t count = shape->types.size();
    const uint32_t graph_shape = shape->graph_shape;
    // `shape` stays valid: nested records add to shapes_, and unordered_map keeps its elements.
    if (!ReadValues(depth, count, shape->types.data(), shape->primitives.data(), false, values)) {
      return false;
    }
    AddObject(ObjectKind::Class, id, graph_shape, std::move(values));
    out.kind = ValueKind::Object;
    out.ref = id;
    return true;
  }

  bool ReadArrayLength(int32_t& length, size_t min_element_size) {
    if (!I32(length)) return false;
    if (length < 0) return Fail("a negative array length");
    // The first test bounds the length, so the product in the second cannot overflow. With a
    // minimum size of 0 just the item limit applies: one five-byte null run can fill a whole array
    // of references.
    if (static_cast<uint64_t>(length) > ObjectGraphReader::kMaxItems - items_ ||
        static_cast<uint64_t>(length) * min_element_size > Left()) {
      return Fail("an array of " + std::to_string(length) + " elements does not fit");
    }
    return true;
  }

  bool ReadArray(uint8_t type, int depth, Value& out) {
    if (!Charge(1)) return false;
    int32_t id = 0;
    if (!I32(id) || !NewId(id)) return false;
    uint8_t element_type = kObject;
    uint8_t primitive = 0;
    uint64_t length = 0;
    if (type == kBinaryArray) {
      uint8_t shape = 0;
      int32_t rank = 0;
      if (!U8(shape) || !I32(rank)) return false;
      if (shape > 5) return Fail("unknown array shape " + std::to_string(shape));
      if (rank < 1 || rank > 32) return Fail("an array rank of " + std::to_string(rank));
      length = 1;
      for (int32_t r = 0; r < rank; ++r) {
        int32_t n = 0;
        if (!I32(n)) return false;
        if (n < 0) return Fail("a negative array length");
        length *= static_cast<uint64_t>(n);
        // Clamping just above the limit keeps the next product within 64 bits, while a later
        // dimension of 0 still makes the length 0. Dimensions of 2, 3 and 4 give 24 elements in
        // one flat list; the rank is not kept.
        if (length > ObjectGraphReader::kMaxItems) length = ObjectGraphReader::kMaxItems + 1;
      }
      // Shapes 3 to 5 carry a lower bound per dimension, which is read past and not stored.
      if (shape >= 3) {
        for (int32_t r = 0; r < rank; ++r) {
          int32_t lower = 0;
          if (!I32(lower)) return false;
        }
      }
      if (!U8(element_type) || !ReadTypeInfo(element_type, primitive)) return false;
      const size_t min_size = element_type == kPrimitive ? MinPrimitiveSize(primitive) : 0;
      if (length > ObjectGraphReader::kMaxItems - items_ || length * min_size > Left()) {
        return Fail("an array of " + std::to_string(length) + " elements does not fit");
      }
    } else {
      int32_t n = 0;
      if (type == kArraySinglePrimitive) {
        // The length comes before the element type; check it against the smallest element.
        if (!ReadArrayLength(n, 1) || !ReadPrimitiveCode(primitive)) return false;
        // A length of 100 with 200 bytes left passes the first check, but 100 doubles need 800
        // bytes and fail here.
        if (static_cast<uint64_t>(n) * MinPrimitiveSize(primitive) > Left()) {
          return Fail("an array of " + std::to_string(n) + " elements does not fit");
        }
        element_type = kPrimitive;
      } else {
        if (!ReadArrayLength(n, 0)) return false;
        element_type = type == kArraySingleString ? kString : kObject;
      }
      length = static_cast<uint64_t>(n);
    }
    std::vector<Value> values;
    // Bare primitives are not charged while they are read, so they are charged together here.
    // Other elements are charged by ReadSlot or the record readers, and charging them here would
    // count them twice.
    if (element_type == kPrimitive && !Charge(length)) return false;
    if (!ReadValues(depth, static_cast<size_t>(length), &element_type, &primitive, true, values)) {
      return false;
    }
    AddObject(ObjectKind::Array, id, 0, std::move(values));
    out.kind = ValueKind::Object;
    out.ref = id;
    return true;
  }

  bool ReadObject(uint8_t type, int depth, Value& out) {
    // Bounds the recursion through ReadSlot, so deeply nested input ends in an error and not in an
    // exhausted stack.
    if (depth > ObjectGraphReader::kMaxInlineDepth) {
      return Fail("records nested deeper than 256");
    }
    switch (type) {
      case kSystemClassWithMembers:
      case kClassWithMembers:
        // Without member types there is no telling how the values are laid out, so reading cannot
        // go on.
        return Fail("a class record without member types");
      case kObjectString: {
        int32_t id = 0;
        std::string text;
        if (!Charge(1) || !I32(id) || !NewId(id) || !Lps(text)) return false;
        AddObject(ObjectKind::String, id, 0, {}, AddText(std::move(text)));
        out.kind = ValueKind::Object;
        out.ref = id;
        return true;
      }
      case kBinaryArray:
      case kArraySinglePrimitive:
      case kArraySingleObject:
      case kArraySingleString:
        return ReadArray(type, depth, out);
      // The callers admit object records alone, so what arrives here is kClassWithId or a class
      // record with types.
      default:
        return ReadClass(type, depth, out);
    }
  }

  bool Resolve() {
    auto& index = g_.index;
    index.reserve(g_.objects.size());
    for (uint32_t i = 0; i < g_.objects.size(); ++i) index.emplace_back(g_.objects[i].id, i);
    // Sorting puts equal ids next to each other, so one pass over neighbours finds duplicates;
    // Find also depends on this order.
    std::sort(index.begin(), index.end());
    for (size_t i = 1; i < index.size(); ++i) {
      if (index[i].first == index[i - 1].first) {
        return Fail("object id " + std::to_string(index[i].first) + " is used twice");
      }
    }
    // Has to follow the sort, because Find is a binary search over the index.
    for (const Value& v : g_.values) {
      if (v.kind == ValueKind::Object && g_.Find(v.ref) == nullptr) {
        return Fail("a reference to object " + std::to_string(v.ref) + " that is not there");
      }
    }
    if (g_.Root() == nullptr) {
      return Fail("the root object " + std::to_string(g_.root_id) + " is not there");
    }
    return true;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  ObjectGraph& g_;
  std::string error_;
  // Records and array elements charged so far, over the whole stream and not per array.
  size_t items_ = 0;
  // Used as a set: the presence of an id counts, not the bool.
  std::unordered_map<int32_t, bool> libraries_;
  // Keyed by the object id of the class record that brought the definition.
  std::unordered_map<int32_t, Shape> shapes_;
};

}  // namespace

double ObjectGraph::Value::AsDouble() const {
  double d = 0;
  // Reinterprets the stored bits, so the result has meaning for Float values alone; Number
  // converts the other numeric kinds.
  std::memcpy(&d, &bits, 8);
  return d;
}

double ObjectGraph::Value::Number() const {
  switch (kind) {
    case ValueKind::Float:
      return AsDouble();
    case ValueKind::Int:
      // Integers beyond 2^53 in magnitude may be rounded to the nearest double.
      return static_cast<double>(AsInt());
    case ValueKind::UInt:
    case ValueKind::Bool:
      return static_cast<double>(bits);
    default:
      return 0.0;
  }
}

const ObjectGraph::Object* ObjectGraph::Find(int32_t id) const {
  // Position 0 is the smallest second part a pair can have, so the search lands on the entry for
  // id if there is one.
  const auto it = std::lower_bound(index.begin(), index.end(), std::pair<int32_t, uint32_t>(id, 0));
  if (it == index.end() || it->first != id) return nullptr;
  return &objects[it->second];
}

std::string_view ObjectGraph::MemberName(const Object& o, size_t i) const {
  const std::string& full = shapes[o.shape].members[i];
  // Drops everything up to the last '+', so "Base+count" is found as "count". The view points into
  // the graph's shapes and must not outlive them.
  const size_t plus = full.rfind('+');
  return plus == std::string::npos ? std::string_view(full)
                                   : std::string_view(full).substr(plus + 1);
}

const ObjectGraph::Value* ObjectGraph::Member(const Object& o, std::string_view name) const {
  if (o.kind != ObjectKind::Class) return nullptr;
  for (size_t i = 0; i < o.count; ++i) {
    // The first match wins when two members have the same name after the prefix is dropped.
    if (MemberName(o, i) == name) return &values[o.first + i];
  }
  return nullptr;
}

std::optional<ObjectGraph> ObjectGraphReader::Read(std::span<const uint8_t> bytes,
                                                   std::string* error) {
  ObjectGraph graph;
  Parser parser(bytes, graph);
  // A failed parse may leave the graph half filled; it is discarded here, and error may be null if
  // the caller wants no message.
  if (!parser.Run()) {
    if (error) *error = parser.error();
    return std::nullopt;
  }
  return graph;
}

}  // namespace orv
