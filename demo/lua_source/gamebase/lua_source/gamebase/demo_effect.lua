-- The demo's effects, through the effect manager once the scene change has ended: preloads the
-- fire effect (its bundle, its material and the material's texture in one batch) and asks for
-- one at once, which waits on a placeholder until the template arrives; then plays it, asks for
-- a copy without its high-level parts, and a burst of copies past the particle budget, which get
-- empty placeholders; then takes them all back and logs the counts.
local log = require "core.log"
local demo_effect = { name = "fx/demo/fire", burst = 25 }

local function counts(fx)
  return string.format("effects %d, real %d, active systems %d, leisure %s",
    fx:GetTotalEffectCount(), fx:GetTotalNonFakeEffectCount(),
    fx:GetTotalActiveParticleSystemCount(), tostring(fx:IsSystemLeisure()))
end

local function create(fx, strategy)
  return fx:CreateParticleInstance(demo_effect.name, Vector3.New(4, 0, 5), FxWeight.DestroyOnLoad,
    nil, false, 0, strategy or FxHideStrategy.NotHide, false)
end

function demo_effect.start()
  local fx = FxManager.GetInstance()
  local asked = fx:PreLoadCommonFxTemplate(demo_effect.name, function()
    demo_effect.loaded = true
    log.info("effect template loaded: %s", demo_effect.name)
  end, FxWeight.DestroyOnLoad)
  demo_effect.first = create(fx)
  log.info("effect preload asked: %s; first request waiting on a placeholder: %s", tostring(asked),
    tostring(demo_effect.first.IsUsingFakeObject))
end

local function burst(fx)
  local budget = HardWareQuality.GetQualityInfo().mParticleBalanceCount
  local real, fake = 0, 0
  demo_effect.live = {}
  for _ = 1, demo_effect.burst do
    local i = create(fx)
    if i.IsUsingFakeObject then fake = fake + 1 else real = real + 1 end
    i:Play(0, false)
    demo_effect.live[#demo_effect.live + 1] = i
  end
  log.info("effect burst of %d over a budget of %d systems: %d real, %d placeholders; %s",
    demo_effect.burst, budget, real, fake, counts(fx))
end

function demo_effect.update()
  if not demo_effect.loaded or demo_effect.finished then return end
  local fx = FxManager.GetInstance()
  local first = demo_effect.first
  if not first.IsCreateComplete then return end
  if not demo_effect.played then
    demo_effect.played = true
    first:Play(0, false)
    log.info("effect ready: %s, placeholder %s, systems %d, life time %.2f", first.PSName,
      tostring(first.IsUsingFakeObject), first.ActiveParticleSystemCnt, first:LifeTime())
    local low = create(fx, FxHideStrategy.HideHighLevel)
    log.info("effect without its high-level parts: systems %d", low.ActiveParticleSystemCnt)
    fx:AddFxToRemoveList(low, 0)
    burst(fx)
    return
  end
  fx:AddFxToRemoveList(first, 0)
  for _, i in ipairs(demo_effect.live) do fx:AddFxToRemoveList(i, 0) end
  demo_effect.live = nil
  demo_effect.finished = true
  log.info("effects taken back: %s", counts(fx))
end

function demo_effect.done()
  return demo_effect.finished == true
end

return demo_effect
