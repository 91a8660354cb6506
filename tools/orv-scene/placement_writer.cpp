/*
 * Encodes placements by writing the protocol buffer wire format of the outer list by hand around
 * records that the library serializes. Doing the framing here lets extra fields be added inside a
 * record before its length is taken. No placements give an empty output.
 */
#include "tools/orv-scene/placement_writer.h"

#include <stdexcept>

namespace orv::tools {

namespace {

// Writes seven bits per byte, lowest group first, with the top bit set while more follow: 300
// becomes AC 02. The test sits at the end so that 0 still takes one byte.
void Varint(std::string& out, uint64_t v) {
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    if (v != 0) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (v != 0);
}

// The key packs the tag above three bits of wire type, so tag 20 with wire type 2 is 162, written
// A2 01. The payload must have exactly the size its wire type implies, or a reader would lose its
// place in the rest of the record.
void UnknownField(std::string& out, int tag, int wire) {
  Varint(out, (uint64_t(tag) << 3) | uint64_t(wire));
  switch (wire) {
    case 0:
      Varint(out, 150);
      break;
    case 1:
      out.append("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
      break;
    case 2:
      Varint(out, 3);
      out.append("abc");
      break;
    case 5:
      out.append("\x01\x02\x03\x04", 4);
      break;
    default:
      throw std::runtime_error("wire type " + std::to_string(wire) + " is not 0, 1, 2 or 5");
  }
}

}  // namespace

std::vector<uint8_t> WritePlacements(const std::vector<PlacementSpec>& placements) {
  std::string out;
  for (const auto& p : placements) {
    std::string record = p.record.SerializeAsString();
    // Must run before the size is written, since the length has to cover these fields too.
    for (const auto& [tag, wire] : p.unknown) UnknownField(record, tag, wire);
    // Key 0A, field 1 with a length-delimited payload, repeated for each record; a 5-byte record
    // starts 0A 05.
    Varint(out, (1u << 3) | 2u);
    Varint(out, record.size());
    out += record;
  }
  return {out.begin(), out.end()};
}

std::vector<PlacementSpec> PlacementsFromJson(const nlohmann::json& doc) {
  if (!doc.is_array()) throw std::runtime_error("the placements are not a JSON array");
  std::vector<PlacementSpec> out;
  for (const auto& j : doc) {
    PlacementSpec p;
    auto& r = p.record;
    if (j.contains("hashkey")) r.set_hashkey(j["hashkey"].get<int32_t>());
    if (j.contains("name")) r.set_name(j["name"].get<std::string>());
    // Pairs each JSON key with its setter; a setter runs only when its key is present.
    const std::pair<const char*, void (KitonTransformInfoProto::*)(float)> floats[] = {
        {"px", &KitonTransformInfoProto::set_px}, {"py", &KitonTransformInfoProto::set_py},
        {"pz", &KitonTransformInfoProto::set_pz}, {"rw", &KitonTransformInfoProto::set_rw},
        {"rx", &KitonTransformInfoProto::set_rx}, {"ry", &KitonTransformInfoProto::set_ry},
        {"rz", &KitonTransformInfoProto::set_rz}, {"sx", &KitonTransformInfoProto::set_sx},
        {"sy", &KitonTransformInfoProto::set_sy}, {"sz", &KitonTransformInfoProto::set_sz}};
    for (const auto& [name, setter] : floats) {
      if (j.contains(name)) (r.*setter)(j[name].get<float>());
    }
    for (const auto& u : j.value("unknown", nlohmann::json::array())) {
      // at() throws when a pair is too short. The wire type is not checked here but when the field
      // is written.
      p.unknown.emplace_back(u.at(0).get<int>(), u.at(1).get<int>());
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace orv::tools
