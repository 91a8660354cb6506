#pragma once
// The entry component of the start scene. On its first frame it attaches the driver
// (xClientProxy) to the scene object tagged "MainCamera"; without such an object it logs the
// failure and nothing starts. It holds nothing afterwards. Main thread only.

#include <memory>

#include "host/scene/component.h"

namespace orv {

class MainStart : public host::Component {
 public:
  void Start() override;
  std::shared_ptr<host::Component> Clone() const override { return std::make_shared<MainStart>(); }
};

}  // namespace orv
