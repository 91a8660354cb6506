#pragma once
// One pooled emoji or icon object of a rich text: a scene object of its own carrying one
// component of the pool's type. Taking it from the pool makes the object (first time) and the
// component (when missing or of another type), then enables and activates both; releasing it
// disables and deactivates them, leaving the object under the widget it was last placed in.
//
// The pool entry owns the object: it is destroyed with its parent widget like any child.
// Main thread only.

#include <memory>
#include <string>

#include "engine/resources/asset_identify_pool.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class UGUIAssetIdentify : public IAssetIdentifyPoolObject {
 public:
  void release() override;
  void initlize(const std::string& motex_t) override { Initlize(motex_t); }
  void Initlize(const std::string& motex_t);

  const std::shared_ptr<host::SceneObject>& GetEntity() const { return m_Entity; }
  const std::shared_ptr<host::Component>& GetMoteEntity() const { return m_MoteEntity; }

 private:
  std::shared_ptr<host::Component> m_MoteEntity;
  std::shared_ptr<host::SceneObject> m_Entity;
};

}  // namespace orv
