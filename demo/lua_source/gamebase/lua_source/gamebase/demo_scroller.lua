-- The demo scroller: a strip of 10 cells in a 200 x 500 window; cell 3 is selected with an
-- immediate scroll, and the selection and the cells then shown are logged.
local log = require "core.log"
-- The item each cell shows, by cell: a cell that moves on reports only its new item.
local demo_scroller = { shown = {} }

function demo_scroller.start()
  local canvas = UGUITool.CreateUIComponent("DemoScrollerCanvas", 3, nil)
  UGUITool.AddComponent(canvas.transform, "Canvas")
  local window = UGUITool.CreateUIComponent("DemoScrollerWindow", 3, canvas.gameObject)
  UGUITool.SetRectTransformSize(window, Vector2.New(200, 500))
  local cell = UGUITool.CreateUIComponent("demo_scroller_cell", 3, window.gameObject)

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
