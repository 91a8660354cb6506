#pragma once
// The static-article tree of a scene: its articles as an ObjectTree, their count and the sky-box
// article (none when the scene has no sky box; it may also stand in the tree). Read from the
// tools' binary object graph by FromGraph. The tree owns its articles through the root; the sky
// box is held here too. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/object_tree.h"
#include "engine/scene/scene_article.h"

namespace orv {

struct ObjectGraph;

class SceneArticleTree : public ObjectTree<SceneArticle> {
 public:
  // Maps a read graph onto a tree by member names (the part after the last '+'): the tree's
  // `root`, `nodeCount` and `skyBoxNode`, each article's node and article members; every other
  // member (the visitor, the dictionary, `go`) is skipped whatever it holds. An article stored once
  // and referenced again is one node. Refused, with the reason in `error`: a member of the wrong
  // kind, or child lists that give an article two parents or make a cycle (`parent` and the sky
  // box may point back).
  static std::shared_ptr<SceneArticleTree> FromGraph(const ObjectGraph& graph, std::string* error);
  // The tree as binary object-graph bytes, in the layout the scene tools write (their library
  // "SceneTools", members without base-class prefix, the type as an object): a tree the tools
  // wrote comes back byte for byte. The material dictionary is stored empty and `go` as null.
  std::vector<uint8_t> ToGraph() const;

  int32_t nodeCount = 0;
  std::shared_ptr<SceneArticle> skyBoxNode;
};

}  // namespace orv
