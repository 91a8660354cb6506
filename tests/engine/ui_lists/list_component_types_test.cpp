// The list views' registration: their components by name, and the rich text and the list behind
// the interface framework's widget codes.
#include "engine/ui_lists/list_component_types.h"

#include <gtest/gtest.h>

#include "engine/ui/component_type.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/usrt_asset_identify.h"
#include "host/scene/component_registry.h"
#include "tests/engine/ui_lists/canvas_fixture.h"

namespace orv {
namespace {

using ListComponentTypes = test::CanvasFixture;
using P = PluginStaticFunction;

TEST_F(ListComponentTypes, FillTheWidgetCodesOfTheRichTextAndTheList) {
  RegisterListComponentTypes();
  for (const char* name : {"UGUIRichText", USRTAssetIdentify::kTypeName, "UGUIScrollView"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(host::ComponentRegistry::Contains(name));
  }
  // The widget of a code, added and then found again by it.
  auto made_by = [&](ComponentType code) {
    SCOPED_TRACE(static_cast<int>(code));
    auto go = Node("widget", {100, 100}, root_);
    const int n = static_cast<int>(code);
    EXPECT_EQ(P::GetComponentEx(go, n), nullptr);
    auto made = P::AddComponentExtend(go, n);
    EXPECT_EQ(P::GetComponentEx(go, n), made);
    return made;
  };
  EXPECT_TRUE(std::dynamic_pointer_cast<UGUIRichText>(made_by(ComponentType::RICHLABEL)));
  EXPECT_TRUE(std::dynamic_pointer_cast<UGUIScrollView>(made_by(ComponentType::SCROLLVIEW)));
}

}  // namespace
}  // namespace orv
