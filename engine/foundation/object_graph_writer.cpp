/*
 * Appends the records of the object-graph format to one growing byte buffer, numbers low byte
 * first. A record method writes a code byte and then its fields in the order the format fixes.
 * Nothing is checked or remembered between calls: ids, counts and the order of records are the
 * caller's to get right. After a class record or an array header the caller appends the values
 * itself, and End closes the stream.
 */
#include "engine/foundation/object_graph_writer.h"

#include <cstring>

namespace orv {

using namespace object_graph;  // NOLINT: the format's codes

void ObjectGraphWriter::Int32(int32_t v) {
  // The shift runs on the unsigned value, so a negative number goes out as its two's complement:
  // -1 as FF FF FF FF, 258 as 02 01 00 00.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
}

void ObjectGraphWriter::Double(double v) {
  uint64_t u = 0;
  // Copies the bit pattern; a cast would convert the number and lose its fraction.
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void ObjectGraphWriter::Text(std::string_view text) {
  uint32_t n = static_cast<uint32_t>(text.size());
  // Seven bits per byte, lowest group first, the top bit set while more follow: length 300 becomes
  // AC 02. The test comes last so that an empty text still writes its one zero byte.
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    if (n != 0) b |= 0x80;
    bytes_.push_back(b);
  } while (n != 0);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void ObjectGraphWriter::Header(int32_t root_id, int32_t major, int32_t minor) {
  Byte(kHeader);
  Int32(root_id);
  Int32(-1);
  Int32(major);
  Int32(minor);
}

void ObjectGraphWriter::Library(int32_t id, std::string_view name) {
  Byte(kLibrary);
  Int32(id);
  Text(name);
}

void ObjectGraphWriter::MemberTypes(const std::vector<Member>& members) {
  // The type codes of all members come first, then the extra data in the same member order. Types
  // that need none add nothing in the second pass.
  for (const auto& m : members) Byte(m.type);
  for (const auto& m : members) {
    switch (m.type) {
      case kPrimitive:
      case kPrimitiveArray:
        Byte(m.primitive);
        break;
      case kSystemClass:
        Text(m.class_name);
        break;
      case kClass:
        Text(m.class_name);
        Int32(m.library);
        break;
      default:
        break;
    }
  }
}

void ObjectGraphWriter::Class(int32_t id, std::string_view name, const std::vector<Member>& members,
                              int32_t library) {
  // The record code tells a reader whether a library id ends the record, so this choice and the
  // last line must test the same condition.
  Byte(library == 0 ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
  Int32(id);
  Text(name);
  Int32(static_cast<int32_t>(members.size()));
  for (const auto& m : members) Text(m.name);
  MemberTypes(members);
  if (library != 0) Int32(library);
}

void ObjectGraphWriter::ClassWithoutTypes(int32_t id, std::string_view name,
                                          const std::vector<std::string>& names, int32_t library) {
  Byte(kClassWithMembers);
  Int32(id);
  Text(name);
  Int32(static_cast<int32_t>(names.size()));
  for (const auto& n : names) Text(n);
  Int32(library);
}

// Carries no member list: the layout is that of the earlier class record whose id is metadata_id,
// so the values that follow must match its members in number and order.
void ObjectGraphWriter::ClassWithId(int32_t id, int32_t metadata_id) {
  Byte(kClassWithId);
  Int32(id);
  Int32(metadata_id);
}

void ObjectGraphWriter::String(int32_t id, std::string_view text) {
  Byte(kObjectString);
  Int32(id);
  Text(text);
}

void ObjectGraphWriter::Reference(int32_t id) {
  Byte(kMemberReference);
  Int32(id);
}

void ObjectGraphWriter::Null() { Byte(kObjectNull); }

void ObjectGraphWriter::NullRun(int32_t n) {
  // The short form holds the count in one byte: 255 takes two bytes in all, 256 takes five. A
  // negative count goes to the long form, which keeps it whole.
  if (n >= 0 && n < 256) {
    Byte(kNullMultiple256);
    Byte(static_cast<uint8_t>(n));
  } else {
    Byte(kNullMultiple);
    Int32(n);
  }
}

void ObjectGraphWriter::ArrayOfStrings(int32_t id, int32_t length) {
  Byte(kArraySingleString);
  Int32(id);
  Int32(length);
}

void ObjectGraphWriter::ArrayOfObjects(int32_t id, int32_t length) {
  Byte(kArraySingleObject);
  Int32(id);
  Int32(length);
}

void ObjectGraphWriter::ArrayOfPrimitives(int32_t id, int32_t length, uint8_t primitive) {
  Byte(kArraySinglePrimitive);
  Int32(id);
  Int32(length);
  Byte(primitive);
}

void ObjectGraphWriter::ArrayOfClass(int32_t id, int32_t length, std::string_view class_name,
                                     int32_t library) {
  Byte(kBinaryArray);
  Int32(id);
  Byte(0);  // single
  // The rank, which fixes how many lengths follow: here one.
  Int32(1);
  Int32(length);
  Byte(kClass);
  Text(class_name);
  Int32(library);
}

// The value brings its own primitive code, since an object slot does not say which type it holds.
void ObjectGraphWriter::BoxedInt32(int32_t v) {
  Byte(kMemberPrimitiveTyped);
  Byte(kInt32);
  Int32(v);
}

void ObjectGraphWriter::End() { Byte(kMessageEnd); }

}  // namespace orv
