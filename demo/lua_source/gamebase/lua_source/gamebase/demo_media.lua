-- The demo's sound and picture: music and two interface sounds at the start, and a screenshot
-- of the whole screen before the game quits.
local log = require "core.log"
local media = { shot = false, saved = false }

function media.start()
  local sound = SoundManager.GetInstance()
  sound:PlayBGMusic("demo_bgm", true)
  local click = sound:PlayUISound("ui/demo_click", false, -1)
  local open = sound:PlayUISound("ui/demo_open", false, -1)
  log.info("sounds: music started, click on source %d, open on source %d", click, open)
end

-- Asks for the screenshot once; true once it is saved.
function media.screenshot_saved()
  if not media.shot then
    media.shot = true
    ScreenUtil.SetOnCompleteLuaFunction(function(texture)
      log.info("screenshot saved: %dx%d", texture.width, texture.height)
      media.saved = true
    end)
    ScreenUtil.Screenshots("", 0, 0, 0, 0)
  end
  return media.saved
end

return media
