#pragma once
// The world of the model manager tests: the model tests' world with a fresh template factory
// manager, the spawns' class-wide tables reset, routines run by the host and a fresh model
// manager installed as the model registry. Builders write the bundles a model loads.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/common_proxy.h"
#include "engine/models/model_data_manager.h"
#include "engine/models/object_spawn.h"
#include "engine/resources/template_factory_manager.h"
#include "host/loop/routine.h"
#include "tests/engine/models/models_env.h"

namespace orv::test {

class ModelEnv : public ModelsEnv {
 protected:
  void SetUp() override {
    ModelsEnv::SetUp();
    TemplateFactoryManager::ResetForTests();
    ObjectSpawn::ResetClassStateForTests();
    ModelDataManager::DestroyInstance();
    CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
      return host::RoutineScheduler::Start(nullptr, std::move(r));
    };
    models_ = &ModelDataManager::Instance();
  }
  void TearDown() override {
    ModelDataManager::DestroyInstance();
    ObjectSpawn::ResetClassStateForTests();
    TemplateFactoryManager::ResetForTests();
    ModelsEnv::TearDown();
  }

  // One frame as the driver runs it: the frame (the factories' pass among the components), the
  // manager's step, then the late steps.
  void Frame() {
    host::Host::Frame(0.033);
    models_->OnUpdate();
    models_->OnLateUpdate();
    if (auto* m = BatchManager::instance()) m->OnLateUpdate();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  ModelDataManager* models_ = nullptr;
};

}  // namespace orv::test
