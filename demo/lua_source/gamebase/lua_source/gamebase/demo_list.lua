-- The demo list: 50 cells in rows of 3 in a 200 x 300 window, the rows shown logged once the
-- list has filled, then a jump to row 10 and the rows shown after it. Beside it a page view of
-- three pages that turns to page 1, and a tree of three heads whose tree 1 is expanded.
local log = require "core.log"
local demo_list = { frames = 0 }

local function shown_rows()
  return demo_list.sv:GetVisibalFistIndex(), demo_list.sv:GetVisibalLastIndex()
end

-- These lists are seen in the log only: their sprite widgets have no sprite and draw nothing
-- (alpha 0), so that the screen shows the authored window.
local function unseen(widget)
  UGUITool.SetMaskableGraphicAlpha(widget, 0)
  return widget
end

-- A window of the given size under the canvas with one template of the given size in it.
local function window_with(canvas, name, size, templates)
  local window = unseen(UGUITool.CreateUIComponent(name, 3, canvas))
  UGUITool.SetRectTransformSize(window, size)
  local configs = {}
  for _, t in ipairs(templates) do
    local node = unseen(UGUITool.CreateUIComponent(t.name, 3, window.gameObject))
    UGUITool.SetRectTransformSize(node, t.size)
    local config = SVItemConfig.New()
    config.template = node.gameObject
    config.childCellSize = t.size
    config.itemRootSize = t.size
    configs[#configs + 1] = config
  end
  return window, configs
end

local function start_pages(canvas)
  local window, configs = window_with(canvas, "DemoPagesWindow", Vector2.New(200, 150),
                                      { { name = "demo_page", size = Vector2.New(200, 150) } })
  local info = SVInfo.New()
  info.luaTable = configs
  info.parent = window.gameObject
  info.viewType = ScrollViewType.GridPageView
  info.moveAxis = MoveAxisDirection.LeftToRight
  info.itemCountPerRow = 1
  info.pageCount = 3
  info.isItemSnapEnabel = true
  info.OnPageCutCallBack = function(page) log.info("page view: page %d", page) end
  demo_list.pages = UGUITool.CreateSVComponent(info)
  demo_list.pages:Show()
end

local function start_tree(canvas)
  local window, configs = window_with(canvas, "DemoTreeWindow", Vector2.New(200, 200), {
    { name = "demo_head", size = Vector2.New(200, 30) },
    { name = "demo_leaf", size = Vector2.New(200, 20) },
  })
  local info = SVInfo.New()
  info.luaTable = configs
  info.parent = window.gameObject
  info.viewType = ScrollViewType.TreeView
  info.moveAxis = MoveAxisDirection.TopToBottom
  info.treeCount = 3
  info.itemCountPerRow = 2
  demo_list.tree_rows = 0
  info.OnUpdateFunctionShow = function(row, tree, flat, index, head)
    demo_list.tree_rows = demo_list.tree_rows + 1
  end
  info.OnClickTreeIndexCallBack = function(tree) log.info("tree: tree %d toggled", tree) end
  demo_list.tree = UGUITool.CreateSVComponent(info)
  demo_list.tree:Show()
end

function demo_list.start()
  -- A root canvas takes the screen's size; the window inside it keeps its own.
  -- A plain object: a sprite widget as the canvas would fill the screen with its colour.
  local canvas = UGUITool.CreateScenode(-1, "DemoListCanvas", nil, 0)
  UGUITool.AddComponent(canvas.transform, "Canvas")
  start_pages(canvas)
  start_tree(canvas)
  local window = unseen(UGUITool.CreateUIComponent("DemoListWindow", 3, canvas))
  UGUITool.SetRectTransformSize(window, Vector2.New(200, 300))
  local cell = unseen(UGUITool.CreateUIComponent("demo_cell", 3, window.gameObject))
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
    log.info("tree: 3 heads, %d rows reported", demo_list.tree_rows)
    demo_list.pages:CutScrollViewPage(1)
    demo_list.tree:SetItemExpand(1, true, function()
      log.info("tree: tree 1 expanded: %s", tostring(demo_list.tree:IsTreeItemExpand(1)))
    end)
  elseif demo_list.frames == 4 then
    log.info("list: jumped to row 10, rows %d to %d shown", shown_rows())
    log.info("tree: %d rows reported", demo_list.tree_rows)
  end
end

return demo_list
