/*
 * Ends a clip's life: base teardown first, then the companion mask.
 */
#include "engine/ui_lists/rect_clip.h"

namespace orv {

void RectClip::OnDestroy() {
  host::RectMask2D::OnDestroy();
  if (host::Alive(m_Mask3D)) host::Object::DestroyImmediate(m_Mask3D);
  m_Mask3D.reset();
}

}  // namespace orv
