/*
 * Formats position and size as text; Key, maxX and maxY are left out, so differing rectangles can
 * read the same.
 */
#include "engine/ui/rectangle.h"

#include "engine/foundation/string_util.h"

namespace orv::PlinthGIS::Experimental::DynamicAtlas {

std::string Rectangle::ToString() const {
  return "[x=" + StringUtil::FloatText(x) + ", y=" + StringUtil::FloatText(y) +
         ", width=" + StringUtil::FloatText(width) + ", height=" + StringUtil::FloatText(height) +
         "]";
}

}  // namespace orv::PlinthGIS::Experimental::DynamicAtlas
