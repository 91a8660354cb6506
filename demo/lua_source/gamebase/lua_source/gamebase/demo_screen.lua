-- The demo's full-screen effects on the main camera: once the game runs it turns the gray and
-- blur screens on and starts a distortion ring after a short delay, calls the switchboard's Update
-- every frame (delayed effects start only through it), and turns gray and blur off again after a
-- second; the ring ends by itself and calls back.
local log = require "core.log"
local demo_screen = { frames = 0, on_frames = 30 }

function demo_screen.update()
  if not ImageEffectManager.IsCameraMainValid() then return end
  ImageEffectManager.Update()
  demo_screen.frames = demo_screen.frames + 1
  if demo_screen.frames == 1 then
    ImageEffectManager.GrayScreenEffect(true)
    ImageEffectManager.BlurScreenEffect(true)
    ImageEffectManager.ScreenDistortionEffect(true, Vector2.New(0.5, 0.5), 0.01, 1.34, 40, 0.1,
      function() log.info("screen distortion ended") end)
    log.info("screen effects on: gray, blur and a distortion ring")
  elseif demo_screen.frames == demo_screen.on_frames then
    ImageEffectManager.GrayScreenEffect(false)
    ImageEffectManager.BlurScreenEffect(false)
    log.info("screen effects off: gray and blur")
  end
end

return demo_screen
