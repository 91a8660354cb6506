/*
 * Clamps both writes to 0..1 and raises the event only when the clamped value differs.
 */
#include "host/ui/scrollbar.h"

#include "host/math/mathf.h"

namespace orv::host {

void Scrollbar::SetValue(float v) {
  v = Mathf::Clamp01(v);
  if (v == value_) return;
  value_ = v;
  on_value_changed_.Invoke(v);
}

void Scrollbar::SetSize(float s) { size_ = Mathf::Clamp01(s); }

}  // namespace orv::host
