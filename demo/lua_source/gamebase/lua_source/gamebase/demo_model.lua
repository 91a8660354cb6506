-- The demo's weapon: made through the model manager once the scene change has ended. The success
-- callback comes in a late step after the object is installed, once.
local log = require "core.log"
local demo_model = { calls = 0 }

function demo_model.start()
  local vpi = VisualPropertyInfo.New()
  vpi:addPartElement("sword", "demo_sword", "demo_sword_mat")
  local manager = ModelDataManager.GetInstance()
  demo_model.model = manager:CreateModelData(9001, EntityType.Weapon, function(model)
    demo_model.calls = demo_model.calls + 1
    local obj = model:GetInstanceObj()
    local found, key = manager:GetSceneKeyByObject(obj)
    log.info("weapon model ready: id %d, scene key %d, object %s, found by its object %s, call %d",
      model:GetId(), key, obj and obj.name or "none", tostring(found), demo_model.calls)
  end, vpi)
end

function demo_model.done()
  return demo_model.calls > 0
end

return demo_model
