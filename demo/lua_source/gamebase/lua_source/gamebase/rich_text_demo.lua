-- A rich text on the interface: a colour, a link, two emoji and an icon in the built-in font.
-- Its layout is there as soon as the content is written; the emoji and icon objects follow a
-- frame after the mesh.
local log = require "core.log"
local rich_text_demo = {}

function rich_text_demo.show()
  local rich = UGUITool.CreateUIComponent("demo_rich_text", 2, nil)
  rich.font = host.Font.GetBuiltin("Arial.ttf")
  rich.FontSize = 20
  rich.HorizontalWrap = 1
  rich:SetRectTransformSize(Vector2.New(400, 100))
  rich:SetOnClickLinkCallBack(function(param) log.info("rich text link clicked: %s", param) end)
  rich.Content = "<color=#ffcc00ff>Gold</color> found! <url=open_bag>Open the bag</url> <5><6> "
    .. "<icon=ui_common coin 24 24>"
  log.info("rich text: \"%s\", %d line(s), preferred size %.0f x %.0f",
    (rich.GetNormalText:gsub("\n", "")), rich.LineCount, rich:GetRichWidth(), rich.GetRichHeight)
  rich_text_demo.widget = rich
end

return rich_text_demo
