#pragma once
// The material description format: a JSON text asset of a material bundle naming a shader and
// listing the material's colours, vectors, numbers and textures, and the records around it.
//
//   {"shader": "Model/Skin", "materialAttributes": [
//     {"attribute": {"Item1": "_Color", "Item2": 0, "Item3": {"x": 1, "y": 0.5, "z": 0.25, "w":
//     1}}},
//     {"attributeTex": {"Item1": "_MainTex", "Item2": 4, "Item3": {"textureName": "hero_body"}},
//      "attribute": {"Item1": "_MainTex", "Item2": 4, "Item3": {"x": 2, "y": 2, "z": 0.5, "w":
//      0}}},
//     {"attributeFloat": {"Item1": "_Cutoff", "Item2": 3, "Item3": 0.3}}]}
//
// Members are matched by name; a member left out (or null) keeps its default; enumerations are
// integers. Of a texture's data only "textureName" matters: "bundleDir", "x" and "y" are kept when
// they have their types and "texData" is never read. A member of the wrong type makes the whole
// text unreadable (JsonHelper::ToObject answers none). Descriptions are immutable once read and
// shared (MaterialDatesPtr) by the caches that keep them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/foundation/double_vector.h"
#include "engine/foundation/tuple.h"
#include "host/math/vector4.h"

namespace orv {

enum class MaterialAttributeType : int { Color = 0, Vector = 1, Float = 2, Range = 3, TexEnv = 4 };

// A colour or vector of a description: four doubles, narrowed to floats when applied.
struct MaterialVector : DoubleVector {
  void Set(double nx, double ny, double nz, double nw) {
    x = nx;
    y = ny;
    z = nz;
    w = nw;
  }
  void Set(double nx, double ny, double nz) {
    x = nx;
    y = ny;
    z = nz;
  }
  void Set(double nx, double ny) {
    x = nx;
    y = ny;
  }
  static MaterialVector V4ToOffsets(const host::Vector4& v) {
    return {DoubleVector::V4ToOffsets(v)};
  }
  // OffsetsToV4 is DoubleVector's.
};

struct MaterialTexData {
  std::string textureName;  // the texture asset; its bundle is named after it
  std::string bundleDir;
  int32_t x = 0;
  int32_t y = 0;
  std::vector<uint8_t> texData;  // carried by the format, never read
};

// One attribute: a vector part (a colour, a vector, or a texture's tiling and offset), a texture
// part and a number part; each may be absent.
struct SerializaMaterialAttribute {
  using VectorPart = Tuple<std::string, MaterialAttributeType, MaterialVector>;
  using TexPart = Tuple<std::string, MaterialAttributeType, MaterialTexData>;
  using FloatPart = Tuple<std::string, MaterialAttributeType, double>;

  std::optional<VectorPart> attribute;
  std::optional<TexPart> attributeTex;
  std::optional<FloatPart> attributeFloat;
};

struct MaterialDates {
  std::string shader;
  std::vector<SerializaMaterialAttribute> materialAttributes;  // applied in order
};
using MaterialDatesPtr = std::shared_ptr<const MaterialDates>;

// The material dependencies of a model: its name and the dependency map.
struct ModelMatDependencies {
  std::string name;
  std::map<std::string, std::string> dependencies;
};

// The JSON readers (nlohmann's from_json), used through JsonHelper::ToObject.
void from_json(const nlohmann::json& j, MaterialVector& v);
void from_json(const nlohmann::json& j, MaterialTexData& t);
void from_json(const nlohmann::json& j, SerializaMaterialAttribute& a);
void from_json(const nlohmann::json& j, MaterialDates& d);
void from_json(const nlohmann::json& j, ModelMatDependencies& d);

// Reads a description; none (logged) when the text does not give one.
MaterialDatesPtr ReadMaterialDates(std::string_view json);

}  // namespace orv
