-- The demo list: 50 cells in rows of 3 in a 200 x 300 window, the rows shown logged once the
-- list has filled, then a jump to row 10 and the rows shown after it.
local log = require "core.log"
local demo_list = { frames = 0 }

local function shown_rows()
  return demo_list.sv:GetVisibalFistIndex(), demo_list.sv:GetVisibalLastIndex()
end

function demo_list.start()
  -- A root canvas takes the screen's size; the window inside it keeps its own.
  local canvas = UGUITool.CreateUIComponent("DemoListCanvas", 3, nil)
  UGUITool.AddComponent(canvas.transform, "Canvas")
  local window = UGUITool.CreateUIComponent("DemoListWindow", 3, canvas.gameObject)
  UGUITool.SetRectTransformSize(window, Vector2.New(200, 300))
  local cell = UGUITool.CreateUIComponent("demo_cell", 3, window.gameObject)
  UGUITool.SetRectTransformSize(cell, Vector2.New(60, 50))

  local config = SVItemConfig.New()
  config.template = cell.gameObject
  config.itemXYPandding = Vector2.New(6, 0)
  local info = SVInfo.New()
  info.luaTable = { config }
  info.parent = window.gameObject
  info.moveAxis = MoveAxisDirection.TopToBottom
  info.itemCountPerRow = 3
  info.totalMaxCount = 50
  demo_list.cells = 0
  info.OnUpdateFunctionShow = function(c, row, i) demo_list.cells = demo_list.cells + 1 end
  info.OnUpdateFunctionHide = function(c, row, i) end
  demo_list.sv = UGUITool.CreateSVComponent(info)
  demo_list.sv:Show()
end

function demo_list.update()
  if not demo_list.sv then return end
  demo_list.frames = demo_list.frames + 1
  if demo_list.frames == 2 then
    local first, last = shown_rows()
    log.info("list: 50 cells in rows of 3, rows %d to %d shown (%d cells reported)", first, last,
             demo_list.cells)
    demo_list.sv:JumpAssignItemIndex(10)
  elseif demo_list.frames == 4 then
    log.info("list: jumped to row 10, rows %d to %d shown", shown_rows())
  end
end

return demo_list
