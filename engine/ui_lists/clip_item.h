#pragma once
// Sits on a particle system inside a list item and writes its stencil id ("_ID") and stencil
// comparison ("_StencilComp") into the shared materials of every renderer on its object and
// below (inactive ones included), so that the particles are clipped like the item. The
// materials are shared: every user of one takes the values. Main thread only.

#include <memory>

#include "host/scene/component.h"

namespace orv {

class ClipItem : public host::Component {
 public:
  // The rendering platform's stencil comparison codes.
  enum class MaskType : int { Always = 8, Clip = 3 };

  ClipItem() = default;
  ClipItem(const ClipItem& other) = default;

  MaskType MaskTp() const { return maskType; }
  // A different value is stored and written at once.
  void SetMaskTp(MaskType type);
  void Refresh();

  int id = 1;
  MaskType maskType = MaskType::Always;

  void Awake() override { Refresh(); }
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<ClipItem>(*this);
  }
};

}  // namespace orv
