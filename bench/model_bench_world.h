#pragma once
// The world of the model benchmarks: a fresh frame loop, batch manager, model cache, template
// factories, hierarchy roots and model manager, and the spawns' class-wide tables reset. Enter
// before a benchmark's setup, Leave after it.
#include "engine/models/model_data_manager.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/object_spawn.h"
#include "engine/models/template_factory_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/loop/host.h"

namespace orv::bench {

inline void EnterModelWorld() {
  host::Host::Reset();
  BatchManager::Reset();
  ModelResourceManager::Reset();
  TemplateFactoryManager::Reset();
  ModelHierarchyManager::DestroyInstance();
  ModelDataManager::DestroyInstance();
  ObjectSpawn::ResetClassStateForTests();
}

inline void LeaveModelWorld() {
  ModelDataManager::DestroyInstance();
  TemplateFactoryManager::Reset();
  ModelResourceManager::Reset();
  ModelHierarchyManager::DestroyInstance();
  BatchManager::Reset();
  host::Host::Reset();
}

}  // namespace orv::bench
