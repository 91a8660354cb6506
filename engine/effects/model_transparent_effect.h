#pragma once
// ModelTransparentEffect: a camera component that makes the scene objects standing between the
// camera and the main role see-through. Each frame with a main role it casts a ray from the
// camera to 1.5 above the main role against the layer "Transparent"; every object hit gets the
// transparent shader at alpha 0.3, and an object hit in the previous frame but not now gets back
// the shader and alpha it had before. The change is made on the renderer's own material copies, so
// other objects that share the material keep their look; a material without "_Color" is left
// alone.
//
// Ownership: the camera's object owns the component; the lists refer to the objects weakly in
// effect (a destroyed object is skipped). Main thread only.
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/math/vector3.h"
#include "host/render/shader.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class ModelTransparentEffect : public host::Component {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;

  ObjectPtr _mainRole;
  int _layMask = 0;
  float _alpha = 0.3f;
  host::Vector3 _position;
  host::Vector3 _direction;
  float _distance = 0;
  std::vector<ObjectPtr> _effectList;
  std::vector<ObjectPtr> _tempList;

  void SetMainRole(const ObjectPtr& mainRole) { _mainRole = mainRole; }

  void Awake() override;
  void Update() override;

 private:
  // What an object's material looked like before it was made transparent.
  struct Original {
    std::shared_ptr<host::Shader> shader;
    float alpha = 1;
  };
  void MakeTransparent(const ObjectPtr& obj);
  void MakeOpaque(const ObjectPtr& obj);

  std::unordered_map<const host::SceneObject*, Original> originals_;
};

}  // namespace orv
