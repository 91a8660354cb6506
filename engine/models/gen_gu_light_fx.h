#pragma once
// GenGuLightFx: a chain of light points on named bones of a model. Each point carries a looping
// attached effect whose look follows the point's state (not reached, next to light, lit); each
// point after the first also carries a line effect whose line runs to the point before it once
// both are reached; raising the level lights further points with a one-shot burst. The effects are
// the model's attached effects (ModelData::AttachFx), so they follow the bones and go with the
// model's reset.
//
// SetArg builds the points again each time: the points of an earlier call are cleared and their
// effects given back first. A bone the model lacks leaves its index without a point; the line step
// and LightenByLevel pass over such indices.
//
// Ownership: the model's object owns the component; the component refers to the model weakly
// (the model owns the object). Main thread only.
#include <map>
#include <memory>
#include <string>

#include "engine/effects/attached_fx.h"
#include "host/render/line_renderer.h"
#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace orv {

class ModelData;

enum class GenguPointState : int { unactive = 0, prepare = 1, active = 2 };

struct GenguPoint {
  std::shared_ptr<host::Transform> transform;
  std::string boneName;
  GenguPointState state = GenguPointState::unactive;
  std::shared_ptr<AttachedFX> fx;
  std::shared_ptr<host::LineRenderer> lineRender;
};

class GenGuLightFx : public host::Component {
 public:
  std::weak_ptr<ModelData> modelData;
  std::string m_unactiveFxName;
  std::string m_activeFxName;
  std::string m_prepareFxname;
  std::string m_lightFxname;
  std::string m_lineFx;
  float m_lineWidth = 0.5f;
  int m_maxLevel = 0;
  int m_currentLevel = 0;
  // Line effects whose object has not arrived yet; the lines wait for all of them.
  int m_unInitLineder = 0;
  std::map<std::string, int> BoneIndexDic;
  std::map<int, GenguPoint> GenguDic;

  // Bones joined by "#"; points below `level` start lit, the one at `level` next to light.
  void SetArg(const std::shared_ptr<ModelData>& model, const std::string& BoneNameListStr,
              const std::string& unactiveFx, const std::string& activeFx,
              const std::string& prepareFx, const std::string& lightFx, const std::string& lineFx,
              float lineWidth, int level, int maxLevel);
  // Lights every point below `level` (a burst each) and readies the one at `level`.
  void LightenByLevel(int level);
  // Removes every effect attached to the model and forgets the model and the points. The model
  // calls it before it destroys the component; the component's own destruction (with an object
  // the model replaced) leaves the model's effects alone.
  void Destroy();

  void Update() override;

 private:
  std::shared_ptr<AttachedFX> Attach(const GenguPoint& point, const std::string& name,
                                     TAttachedFxType type, float delay);
  const std::string* StateFxName(GenguPointState state) const;
  void BuildPoints(const std::string& boneList);
  void ChangeState(GenguPoint& point, GenguPointState state);
  void OnLineReady(AttachedFX& line);
  // The points' and lines' effects given back, both maps emptied.
  void ClearPoints();
  void Release(std::shared_ptr<AttachedFX>& fx);

  // The line effect of each point after the first, by point index.
  std::map<int, std::shared_ptr<AttachedFX>> lines_;
};

}  // namespace orv
