-- The demo's window: shown when the UI manager is ready, each hook logged with its engine frame,
-- closed once its late hooks have run.
local log = require "core.log"
local window = { shown = false, closed = false }

local function hook(name)
  return function(control)
    if control ~= nil and type(control) == "string" then
      log.info("window %s %s (engine frame %d)", name, control, host.Time.frameCount)
    else
      log.info("window %s (engine frame %d)", name, host.Time.frameCount)
    end
    if name == "__OnNextDisplay" then window.ready_to_close = true end
  end
end

function window.show()
  window.table = { layout_name = "demo_window", panel_index = 1, panel_time_out = 0 }
  for _, name in ipairs({"__OnDisplay", "__UpdateControls", "__InitGameUIPanel", "__OnShow",
                         "__LateCallback", "__OnNextDisplay", "__OnClose", "__OnRemove"}) do
    window.table[name] = hook(name)
  end
  GameUIManager.Instance:ShowWindow(window.table, true)
  window.shown = true
end

function window.update()
  if window.ready_to_close and not window.closed then
    window.closed = true
    GameUIManager.Instance:ShowWindow(window.table, false)
    log.info("window closed (engine frame %d)", host.Time.frameCount)
  end
end

return window
