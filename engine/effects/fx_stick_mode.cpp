/*
 * Overwrites mode, bone and offset together; Reset leaves Unknown, not the Spawn of a new record.
 */
#include "engine/effects/fx_stick_mode.h"

namespace orv {

void FxStickMode::Reset() { Set(TStickMode::Unknown, std::string(), host::Vector3::zero()); }

void FxStickMode::Set(TStickMode mode, const std::string& boneName, const host::Vector3& offset) {
  Mode = mode;
  BoneName = boneName;
  Offset = offset;
}

}  // namespace orv
