#pragma once
// MaterialCopyCache: a model's per-model material copies as an effect writes them every frame.
// They are fetched from the model (which makes them on first use) and kept while they live: the
// model destroys its copies whenever it drops them (its normal materials restored, a new object
// installed), so a dead first copy makes the next call fetch them again.
//
// Owned by the effect component; holds the copies, not the model. Main thread only.
#include "engine/models/model_data.h"

namespace orv {

class MaterialCopyCache {
 public:
  const ModelData::MaterialList& Get(ModelData& model) {
    if (owner_ != &model || copies_.empty() || !host::Alive(copies_.front())) {
      copies_ = model.GetCopyMaterials();
      owner_ = &model;
    }
    return copies_;
  }
  void Clear() {
    copies_.clear();
    owner_ = nullptr;
  }

 private:
  ModelData::MaterialList copies_;
  const ModelData* owner_ = nullptr;
};

}  // namespace orv
