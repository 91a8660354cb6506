#pragma once
// FxStickMode: how an attached effect sticks to its model (TStickMode), on which bone and at what
// offset. `defaultAngle` is carried for the Lua logic only; Reset, Set and Clone leave it alone.
// A plain value record; main thread only.
#include <string>

#include "host/math/vector3.h"

namespace orv {

enum class TStickMode : int {
  Spawn = 0,
  UserBone = 1,
  UserBoneNoRotation = 2,
  UserBoneFixedZeroRotation = 3,
  Follow = 4,
  FollowNoRotation = 5,
  PartFollow = 6,
  BoxColiderTop = 7,
  SpawnNoPerspective = 8,
  FollowNoRotationNoPerspective = 9,
  UserBoneNoFixedLocalScale = 10,
  FollowFixedLocalScale = 11,
  Unknown = 12
};

class FxStickMode {
 public:
  TStickMode Mode = TStickMode::Spawn;
  std::string BoneName;
  host::Vector3 Offset;
  host::Vector3 defaultAngle;

  void Reset();
  void Set(TStickMode mode, const std::string& boneName, const host::Vector3& offset);
  void Clone(const FxStickMode& other) { Set(other.Mode, other.BoneName, other.Offset); }
};

}  // namespace orv
