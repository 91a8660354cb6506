/*
 * Builds a row of effects on a model's bones and moves them from state to state as the level
 * rises. SetArg stores the effect names and the level, then BuildPoints makes a point per bone
 * found and asks the model for its effects. The line effects arrive later: each reports through
 * OnLineReady, which ties its renderer to a point and lowers a counter. Update draws nothing until
 * that counter is zero, then moves the line ends with the bones every frame. Effects are given
 * back through Release, or all at once by the model in Destroy.
 */
#include "engine/models/gen_gu_light_fx.h"

#include <vector>

#include "engine/effects/c_attached_fx_manager.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data.h"

namespace orv {

namespace {

// Every part between "#" separators, empty ones included: an empty name finds no bone and leaves
// its index without a point.
std::vector<std::string> SplitBones(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t end = list.find('#', start);
    // After the last separator `end` is npos, and substr cuts the oversized count at the end of
    // the string, so the rest is taken whole. "a##b" gives "a", "" and "b"; an empty list gives
    // one empty name.
    names.push_back(list.substr(start, end - start));
    if (end == std::string::npos) return names;
    start = end + 1;
  }
}

}  // namespace

void GenGuLightFx::SetArg(const std::shared_ptr<ModelData>& model,
                          const std::string& BoneNameListStr, const std::string& unactiveFx,
                          const std::string& activeFx, const std::string& prepareFx,
                          const std::string& lightFx, const std::string& lineFx, float lineWidth,
                          int level, int maxLevel) {
  if (!model) {
    QLog::LogWarning("InitGenGuSystem : The modelData should not be null");
    return;
  }
  modelData = model;
  if (lightFx.empty() || unactiveFx.empty() || activeFx.empty() || prepareFx.empty() ||
      lineFx.empty() || level == -1 || maxLevel == 0) {
    QLog::LogWarning("InitGenGuSystem : some param is null or invalid， please check it");
    return;
  }
  // Stored before the build, because BuildPoints and Attach read the names and the level from
  // these fields.
  m_unactiveFxName = unactiveFx;
  m_activeFxName = activeFx;
  m_prepareFxname = prepareFx;
  m_lightFxname = lightFx;
  m_lineFx = lineFx;
  m_maxLevel = maxLevel;
  m_currentLevel = level;
  m_lineWidth = lineWidth;
  // A second call rebuilds: the earlier points and their effects go first.
  ClearPoints();
  BuildPoints(BoneNameListStr);
  if (GenguDic.empty()) QLog::LogWarning("InitGenGuSystem : The BoneNameList is empty, Init error");
}

void GenGuLightFx::BuildPoints(const std::string& boneList) {
  if (boneList.empty()) {
    QLog::LogWarning("The BoneNameList string should not be null or empty");
    return;
  }
  auto model = modelData.lock();
  const std::vector<std::string> names = SplitBones(boneList);
  for (int index = 0; index < static_cast<int>(names.size()); ++index) {
    const std::string& name = names[index];
    auto bone = model->GetBoneByName(name);
    if (!bone) continue;
    GenguPoint point;
    point.transform = bone;
    point.boneName = name;
    // With level 2 and four bones, points 0 and 1 are active, 2 is prepare and 3 is unactive. The
    // index counts the names in the list, so a bone that was not found still uses up its number.
    point.state = index < m_currentLevel    ? GenguPointState::active
                  : index == m_currentLevel ? GenguPointState::prepare
                                            : GenguPointState::unactive;
    // The delay grows with the index, so the effects start one after another along the chain:
    // point 3 gets 0.3.
    if (const std::string* fxName = StateFxName(point.state))
      point.fx = Attach(point, *fxName, TAttachedFxType::StaticFx, index * 0.1f);
    if (index > 0) {
      BoneIndexDic[name] = index;
      // Only a line that was attached will report its object; one that was refused would keep
      // every line waiting.
      if (auto line = Attach(point, m_lineFx, TAttachedFxType::StaticFx, 0)) {
        // Held weakly: this component keeps the line in `lines_` and the line keeps the callback,
        // so a strong reference would form a cycle and neither would be freed.
        std::weak_ptr<GenGuLightFx> self =
            std::static_pointer_cast<GenGuLightFx>(shared_from_this());
        line->mSuccCallBack = [self](AttachedFX& fx) {
          if (auto me = self.lock()) me->OnLineReady(fx);
        };
        lines_[index] = std::move(line);
        ++m_unInitLineder;
      }
    }
    GenguDic[index] = std::move(point);
  }
}

std::shared_ptr<AttachedFX> GenGuLightFx::Attach(const GenguPoint& point, const std::string& name,
                                                 TAttachedFxType type, float delay) {
  auto model = modelData.lock();
  if (!model) return nullptr;
  // Every attachment fills the same build info, so it is reset first; otherwise settings of the
  // previous effect could carry over into this one.
  const auto& info = AttachedFX::mStaticBuildInfo();
  info->Reset();
  info->StickMode->Set(TStickMode::UserBone, point.boneName, host::Vector3::zero());
  info->PSName = name;
  info->FxType = type;
  info->PlayDelay = delay;
  info->ForceCreate = true;
  return model->AttachFx(info);
}

// The result points at a member string, so it follows later changes of that name and must not
// outlive the component. An undefined state gives null, and the callers then attach nothing.
const std::string* GenGuLightFx::StateFxName(GenguPointState state) const {
  switch (state) {
    case GenguPointState::unactive:
      return &m_unactiveFxName;
    case GenguPointState::prepare:
      return &m_prepareFxname;
    case GenguPointState::active:
      return &m_activeFxName;
  }
  QLog::LogWarning("[key-path] GengulihgtFx.InitPointFx : the state is undefined");
  return nullptr;
}

void GenGuLightFx::OnLineReady(AttachedFX& line) {
  auto obj = line.GetScenode();
  auto renderer = host::Alive(obj) ? obj->GetComponent<host::LineRenderer>() : nullptr;
  if (!renderer) {
    QLog::LogWarning("InitLineFx ：Can't find LineRender");
    return;
  }
  // World space is needed because Update writes the bones' world positions; the two positions are
  // this point's bone and the one before it.
  renderer->SetUseWorldSpace(true);
  renderer->SetPositionCount(2);
  renderer->SetStartWidth(m_lineWidth);
  renderer->SetEndWidth(m_lineWidth);
  // The line does not know its index. It is found from the name of the object the effect hangs on,
  // which BuildPoints entered in BoneIndexDic as the bone name.
  auto parent = obj->transform()->parent();
  if (parent && parent->sceneObject()) {
    auto it = BoneIndexDic.find(parent->sceneObject()->name());
    if (it != BoneIndexDic.end()) {
      auto point = GenguDic.find(it->second);
      if (point != GenguDic.end()) point->second.lineRender = renderer;
    }
  }
  --m_unInitLineder;
}

void GenGuLightFx::LightenByLevel(int level) {
  if (level < m_currentLevel) {
    QLog::LogWarning("[KeyPath] GenguLightFx the Lighten level can't less than current level");
    return;
  }
  if (level == m_currentLevel) return;
  // Going from level 1 to 3 passes over point 0, which is already active, gives points 1 and 2 a
  // burst and the active effect, and then readies point 3 if the maximum is above 3. The level is
  // stored last, as the checks above compare against the old one.
  for (int index = 0; index < level; ++index) {
    auto it = GenguDic.find(index);
    if (it == GenguDic.end() || it->second.state == GenguPointState::active) continue;
    Attach(it->second, m_lightFxname, TAttachedFxType::PlayOnceFx, 0);
    ChangeState(it->second, GenguPointState::active);
  }
  if (level < m_maxLevel) {
    auto next = GenguDic.find(level);
    if (next != GenguDic.end()) ChangeState(next->second, GenguPointState::prepare);
  }
  m_currentLevel = level;
}

void GenGuLightFx::ChangeState(GenguPoint& point, GenguPointState state) {
  // The old effect is given back before the new one takes its place in `fx`, since overwriting the
  // pointer first would lose the only handle to it here. The state changes even when nothing could
  // be attached.
  Release(point.fx);
  if (const std::string* fxName = StateFxName(state))
    point.fx = Attach(point, *fxName, TAttachedFxType::StaticFx, 0);
  point.state = state;
}

void GenGuLightFx::Update() {
  if (m_unInitLineder > 0) return;
  for (auto& [k, point] : GenguDic) {
    // Point 0 has no predecessor, and the point at the current level is included: level 2 draws 1
    // to 0 and 2 to 1, while later lines are left as they are. A missing index breaks the chain on
    // both its sides.
    if (k < 1 || k > m_currentLevel) continue;
    auto before = GenguDic.find(k - 1);
    if (before == GenguDic.end() || !host::Alive(point.lineRender) ||
        !host::Alive(point.transform) || !host::Alive(before->second.transform))
      continue;
    point.lineRender->SetPosition(0, point.transform->position());
    point.lineRender->SetPosition(1, before->second.transform->position());
  }
}

// The model keeps its attached effects in its lists: an effect given back must leave them too,
// or the model would go on updating (and later clear) a record that serves another effect.
void GenGuLightFx::Release(std::shared_ptr<AttachedFX>& fx) {
  if (!fx) return;
  // Cleared first, so that a line still loading can no longer call OnLineReady and lower the
  // counter for a set of points it does not belong to.
  fx->mSuccCallBack = nullptr;
  auto model = modelData.lock();
  // The model is asked first. Only when it is gone or does not take the effect out itself is the
  // record cleared and handed to the manager here.
  if (!model || !model->RemoveStaticFx(fx)) {
    fx->Clear();
    CAttachedFxManager::Instance().DestroyAttachedFx(fx);
  }
  fx.reset();
}

void GenGuLightFx::ClearPoints() {
  for (auto& [index, point] : GenguDic) Release(point.fx);
  for (auto& [index, line] : lines_) Release(line);
  GenguDic.clear();
  BoneIndexDic.clear();
  lines_.clear();
  // The released lines can no longer report, so the count starts again from zero; a leftover would
  // hold back the lines of the next build.
  m_unInitLineder = 0;
}

void GenGuLightFx::Destroy() {
  // Callbacks are cut before the model removes its effects, so no line reports while the points
  // are being taken down. The effects are not released one by one, because the model drops them
  // all in the next step.
  for (auto& [index, line] : lines_)
    if (line) line->mSuccCallBack = nullptr;
  if (auto model = modelData.lock()) model->RemoveAllAttachedFX();
  modelData.reset();
  m_unactiveFxName.clear();
  m_activeFxName.clear();
  m_prepareFxname.clear();
  m_lightFxname.clear();
  m_lineFx.clear();
  m_lineWidth = 0;
  m_maxLevel = m_currentLevel = m_unInitLineder = 0;
  GenguDic.clear();
  BoneIndexDic.clear();
  lines_.clear();
}

}  // namespace orv
