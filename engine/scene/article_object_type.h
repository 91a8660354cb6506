#pragma once
// What a scene article is.

#include <cstdint>

namespace orv {

enum class ArticleObjectType : int32_t {
  Nomal = 1,  // a transform node without renderer (a new article's type)
  Model = 2,  // an article with a renderer: mesh and materials
  MTE = 3,    // nothing is built for it
};

}  // namespace orv
