#pragma once
// The marker component the rich text's emoji and icon objects carry (registered as
// "USRTAssetIdentify"); it has no behaviour of its own.

#include <memory>

#include "host/scene/component.h"

namespace orv {

class USRTAssetIdentify : public host::Component {
 public:
  static constexpr const char* kTypeName = "USRTAssetIdentify";
  // Registers the type unless it is registered already.
  static void EnsureRegistered();
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<USRTAssetIdentify>(*this);
  }
};

}  // namespace orv
