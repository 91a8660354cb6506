#pragma once
// MipmapVisualization: the mip-level view on a camera's object. On start it makes a 4096 x 4096
// texture whose 13 mip levels each hold one colour (magenta for 4096 down to black for 16 and
// below) and records every renderer in the scene with its own material; while enabled, an
// on-screen button swaps every recorded renderer's material for one showing that texture
// ("Replace All") and back ("Replace Single"), so the colour on screen tells the mip level the
// device samples.
//
// Added by the image-effect switchboard and left on the camera; disabling hides the button but
// does not restore the materials. Owns the mip texture (destroyed with the component). Main
// thread only.
#include <memory>
#include <string>
#include <vector>

#include "host/math/color.h"
#include "host/scene/component.h"

namespace orv {

namespace host {
class Material;
class SceneObject;
class Texture2D;
}  // namespace host

class MipmapVisualization : public host::Component {
 public:
  static constexpr int kTextureSize = 4096;
  static constexpr int kLevelCount = 13;
  static constexpr const char* kExampleShader = "K7/Character/Unlit/Texture";

  host::Color m_ColMipmap4096{1, 0, 1, 1};
  host::Color m_ColMipmap2048{1, 0.92f, 0.016f, 1};
  host::Color m_ColMipmap1024{0, 0, 1, 1};
  host::Color m_ColMipmap512{0, 1, 0, 1};
  host::Color m_ColMipmap256{1, 0, 0, 1};
  host::Color m_ColMipmap128{1, 1, 1, 1};
  host::Color m_ColMipmap64{0, 1, 1, 1};
  host::Color m_ColMipmap32{0.5f, 0.5f, 0.5f, 1};
  host::Color m_ColMipmap16{0, 0, 0, 1};
  host::Color m_ColMipmap8{0, 0, 0, 1};
  host::Color m_ColMipmap4{0, 0, 0, 1};
  host::Color m_ColMipmap2{0, 0, 0, 1};
  host::Color m_ColMipmap1{0, 0, 0, 1};

  // Weak: an object destroyed meanwhile is skipped by the swaps.
  std::vector<std::weak_ptr<host::SceneObject>> m_AllScenodes;
  std::vector<std::shared_ptr<host::Material>> m_BackupMaterials;  // same order
  std::shared_ptr<host::Material> m_ExampleMaterial;
  bool m_FullReplace = false;
  std::shared_ptr<host::Texture2D> m_MipmapVisTex;

  // The colour of mip level k (size 4096 / 2^k); black past the last level.
  const host::Color& LevelColor(int level) const;
  // The caption of the swap button: "Replace All", or "Replace Single" while replaced.
  std::string ButtonCaption() const;
  // What a press of the button does.
  void Toggle();

  void Start() override;
  void OnGui() override;
  void OnDestroy() override;

 private:
  void MakeTexture();
  void Collect();
  void Replace();
  void Revert();
};

}  // namespace orv
