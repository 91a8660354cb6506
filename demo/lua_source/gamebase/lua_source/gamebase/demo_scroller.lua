-- The demo scroller: a strip of 10 cells in a 200 x 500 window; cell 3 is selected with an
-- immediate scroll, and the selection and the cells then shown are logged.
local log = require "core.log"
-- The item each cell shows, by cell: a cell that moves on reports only its new item.
local demo_scroller = { shown = {} }

function demo_scroller.start()
  -- A plain object: a sprite widget as the canvas would fill the screen with its colour.
  local canvas = UGUITool.CreateScenode(-1, "DemoScrollerCanvas", nil, 0)
  UGUITool.AddComponent(canvas.transform, "Canvas")
  -- Seen in the log only: its sprite widgets have no sprite and draw nothing (alpha 0).
  local window = UGUITool.CreateUIComponent("DemoScrollerWindow", 3, canvas)
  UGUITool.SetMaskableGraphicAlpha(window, 0)
  UGUITool.SetRectTransformSize(window, Vector2.New(200, 500))
  local cell = UGUITool.CreateUIComponent("demo_scroller_cell", 3, window.gameObject)
  UGUITool.SetMaskableGraphicAlpha(cell, 0)

  local info = ScrollVeiw.ScrollerInfo.New()
  info.Parent = window.gameObject
  info.TemplateGo = cell.gameObject
  info.ViewSize = Vector2.New(200, 500)
  info.TotalMaxCount = 10
  info.ScrollerOffset = 0.5
  info.CellShowLuaFunction = function(c, i) demo_scroller.shown[c] = i end
  info.CellHideLuaFunction = function(c, i) demo_scroller.shown[c] = nil end
  info.OnSelectionChanged = function(item, i)
    log.info("scroller: selected %s (index %d)", item.Message, i)
  end
  demo_scroller.sv = UGUITool.CreateScrollViewExtend(info)
  demo_scroller.sv:SetJumpSpeedFactor(0)
  demo_scroller.sv:SelectCell(3)

  local shown = {}
  for _, i in pairs(demo_scroller.shown) do shown[#shown + 1] = i end
  table.sort(shown)
  log.info("scroller: 10 cells, cell %d selected, cells %s shown",
           demo_scroller.sv:CurrentSelectIndex(), table.concat(shown, " "))
end

return demo_scroller
