#pragma once
// Placeholder component of the dynamic atlas (no behaviour); nothing uses it.

#include <memory>

#include "host/scene/component.h"

namespace orv::PlinthGIS::Experimental::DynamicAtlas {

class DAtlas : public host::Component {
 public:
  std::shared_ptr<Component> Clone() const override { return std::make_shared<DAtlas>(*this); }
};

}  // namespace orv::PlinthGIS::Experimental::DynamicAtlas
