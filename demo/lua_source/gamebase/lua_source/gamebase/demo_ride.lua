-- The demo character rides a mount, once its own demo is over: a mount is made through the model
-- manager; the character gets on its "Ride" bone and carries the fire effect, attached as a static
-- effect following it, while it moves a step a frame: each position set on the rider carries the
-- mount, whose position is logged. Then it gets off, the effect is removed and the mount goes.
local log = require "core.log"
local demo_ride = { steps = 5, frames = 0 }

local function start()
  local vpi = VisualPropertyInfo.New()
  vpi:addPartElement("mount", "demo_mount", "demo_mount_mat")
  demo_ride.mount = ModelDataManager.GetInstance():CreateModelData(9003, EntityType.Mount,
    function(mount)
      demo_ride.ready = true
      local obj = mount:GetInstanceObj()
      log.info("mount model ready: id %d, object %s", mount:GetId(), obj and obj.name or "none")
    end, vpi)
end

local function get_on(hero)
  local ok = hero:BindMount(demo_ride.mount, Vector3.New(0, 0.3, 0))
  local info = AttachFxBuildInfo.New()
  info.PSName = "fx/demo/fire"
  info.FxType = TAttachedFxType.StaticFx
  info.HideFxStrategy = FxHideStrategy.NotHide
  info.StickMode:Set(TStickMode.Follow, "", Vector3.New(0, 1, 0))
  demo_ride.fx = hero:AttachFx(info)
  local parent = hero:GetTransform().parent
  log.info("character rides the mount: %s, on bone %s, attached effect %s", tostring(ok),
    parent and parent.name or "none", tostring(demo_ride.fx ~= nil))
  demo_ride.riding = true
end

local function ride(hero)
  demo_ride.frames = demo_ride.frames + 1
  -- The scripts' order: (z, y, x).
  hero:SetPosition(1, 0, demo_ride.frames)
  local p = demo_ride.mount:GetTransform().position
  log.info("rider set to x=%d, z=1: mount at %.2f, %.2f, %.2f", demo_ride.frames, p.x, p.y, p.z)
  if demo_ride.frames < demo_ride.steps then return end
  local playing = demo_ride.fx.mIsPlaying
  hero:UnBindMount()
  local parent = hero:GetTransform().parent
  log.info("character off the mount: on %s, effect played %s, removed %s",
    parent and parent.name or "none", tostring(playing), tostring(hero:RemoveStaticFx(demo_ride.fx)))
  demo_ride.mount:Destroy()
  demo_ride.finished = true
end

function demo_ride.update(hero)
  if demo_ride.finished or not hero then return end
  if not demo_ride.mount then
    start()
  elseif demo_ride.ready and not demo_ride.riding then
    get_on(hero)
  elseif demo_ride.riding then
    ride(hero)
  end
end

function demo_ride.done()
  return demo_ride.finished == true
end

return demo_ride
