#pragma once
// The material slots every kind of renderer has: the shared materials (assets, shared with other
// renderers) and, after the first access of the renderer's own list, the renderer's own copies,
// which are kept from then on and leave the shared ones untouched.
//
// Ownership: materials are shared; the slots hold them. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/render/material.h"

namespace orv::host {

class RendererMaterials {
 public:
  const std::vector<std::shared_ptr<Material>>& shared() const { return materials_; }
  void SetShared(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    own_copies_ = false;
  }
  std::shared_ptr<Material> sharedFirst() const {
    return materials_.empty() ? nullptr : materials_.front();
  }
  void SetSharedFirst(std::shared_ptr<Material> m);
  // The own copies, made on the first call and kept (null slots stay null).
  const std::vector<std::shared_ptr<Material>>& Own();
  std::shared_ptr<Material> OwnFirst();
  void SetOwn(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    own_copies_ = true;
  }
  // A renderer's copy: own copies are copied again, so that the two renderers share none.
  RendererMaterials CloneForCopy() const;
  // "materials": ["<material asset>", ...] of a template's data, resolved through
  // TemplateAssets (a missing one leaves its slot empty). Nothing when the member is absent.
  void ReadTemplateData(const nlohmann::json& data);

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  bool own_copies_ = false;
};

}  // namespace orv::host
