-- The demo's window, authored in its bundle (gui/ui/demo_window): shown when the UI manager is
-- ready, each hook logged with its engine frame. The logic answers its button, toggle, slider
-- and input, greys one icon and fills its list from the cell in the template. It stays up until
-- the game stops.
local log = require "core.log"
local window = { shown = false, closed = false, controls = {} }

local function hook(name)
  return function(control, component)
    if control ~= nil and type(control) == "string" then
      log.info("window %s %s (engine frame %d)", name, control, host.Time.frameCount)
      if name == "__UpdateControls" then window.controls[control] = component end
    else
      log.info("window %s (engine frame %d)", name, host.Time.frameCount)
    end
    if name == "__InitGameUIPanel" then window.bind() end
  end
end

-- The list: twelve cells in rows of three, each cell's label naming its item.
local function fill_list(list, cell)
  local config = SVItemConfig.New()
  config.template = cell.gameObject
  config.itemXYPandding = Vector2.New(8, 8)
  config.itemRootSize = Vector2.New(436, 108)
  local info = SVInfo.New()
  info.luaTable = { config }
  info.parent = list.gameObject
  info.moveAxis = MoveAxisDirection.TopToBottom
  info.itemCountPerRow = 3
  info.totalMaxCount = 12
  info.OnUpdateFunctionShow = function(c, row, i)
    local label = UGUITool.GetChild(c.gameObject, "label", false)
    if label then label:GetComponent("UGUILabel").content = "Item " .. (row * 3 + i + 1) end
  end
  info.OnUpdateFunctionHide = function(c, row, i) end
  window.list = UGUITool.CreateSVComponent(info)
  window.list:Show()
end

function window.bind()
  local c = window.controls
  c.button:BindOnClickEvent(function() log.info("window: the bag opens") end)
  c.toggle:SetToggleCheckCallBack(function(on) log.info("window: loot on its own %s", tostring(on)) end)
  c.slider:BindOnValueChangedCallBack(function()
    log.info("window: volume %d", c.slider:GetValue())
  end)
  c.input:BindOnEndeditCallBack(function() log.info("window: name %s", c.input.Value) end)
  c.icon_gem:SetGrey(true)
  fill_list(c.list, c.cell)
  log.info("window: \"%s\", slider at %d, name \"%s\"", c.title.content, c.slider:GetValue(),
           c.input.Value)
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

function window.close()
  if window.shown and not window.closed then
    window.closed = true
    GameUIManager.Instance:ShowWindow(window.table, false)
    log.info("window closed (engine frame %d)", host.Time.frameCount)
  end
end

return window
