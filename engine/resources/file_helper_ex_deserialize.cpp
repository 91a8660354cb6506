// FileHelperEx's object-graph entry point, apart from the file reads and writes.

#include "engine/resources/file_helper_ex.h"
#include "engine/foundation/object_graph_reader.h"
#include "engine/scene/scene_article_tree.h"

namespace orv {

template <>
std::shared_ptr<SceneArticleTree> FileHelperEx::DeSerializeObject<SceneArticleTree>(
    std::span<const uint8_t> bytes, std::string* error) {
  std::string scratch;
  if (error == nullptr) error = &scratch;
  const auto graph = ObjectGraphReader::Read(bytes, error);
  if (!graph) return nullptr;
  return SceneArticleTree::FromGraph(*graph, error);
}

}  // namespace orv
