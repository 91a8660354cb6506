#pragma once
// Writes a scene's article tree in the binary object-graph format as the authoring tools store
// it: the tree object first, every article, list and array as an object of its own after the
// object that first names it (so references point forward as well as back), strings written once
// and referenced again, vectors and enumerations inline, one class record per class and
// class-with-id records after it. Structure is written as given, unchecked, so tests can write
// trees the engine must refuse. Stateless.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/foundation/double_vector.h"

namespace orv::tools {

struct ArticleSpec {
  std::string key;
  int32_t index = 0;
  std::optional<std::string> parent;  // the parent's key; also its parentIndex
  std::vector<std::string> children;  // keys, in order
  int32_t type = 1;                   // an ArticleObjectType
  std::string assetbundle;
  std::string animAssetbundle;
  std::string assetkey;
  int32_t lightmappingIndex = 0;
  DoubleVector lightmappingOffsets;
  DoubleVector position;
  DoubleVector rotate;
  DoubleVector scale{1, 1, 1, 0};
  std::vector<std::string> matList;
  std::vector<std::string> animList;
};

struct ArticleTreeSpec {
  std::vector<ArticleSpec> articles;
  std::string root;                    // a key
  std::optional<std::string> sky_box;  // a key, or no sky box
  std::optional<int32_t> node_count;   // the number of articles when none
  bool prefixed = false;               // base-class members named "ObjectNode`1+key" and so on
  bool enum_as_class = true;           // the type as an object of one integer, else a plain integer
  std::string library = "SceneTools";
};

// Throws std::runtime_error for a key that names no article.
std::vector<uint8_t> WriteArticleTree(const ArticleTreeSpec& spec);
// From JSON: "articles" (objects with the ArticleSpec fields; vectors as arrays of up to four
// numbers), "root", "sky_box", "node_count", "prefixed", "enum_form" ("class" or "int"),
// "library". Throws std::runtime_error on a bad document.
ArticleTreeSpec ArticleTreeSpecFromJson(const nlohmann::json& doc);

}  // namespace orv::tools
