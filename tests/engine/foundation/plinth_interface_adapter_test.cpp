/*
 * Checks the static calls that stand between engine code and the host: small pure helpers,
 * component creation, asset and scene loading, log handlers and renderer settings. The tests write
 * real bundles to a temporary directory and read them back, so a lookup passes through the writer,
 * the loaded bundle and the adapter. Registry, log and host are reached through static calls and
 * outlive a single test, so the tests that change them clear or reset them before they end.
 */
#include "engine/foundation/plinth_interface_adapter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/resources/www_loader.h"
#include "host/assets/bundle_writer.h"
#include "host/log/host_log.h"
#include "host/scene/component_registry.h"
#include "tests/engine/foundation/log_capture.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

TEST(PlinthInterfaceAdapter, BitsPerPixelTable) {
  struct Case {
    int format, bits;
  };
  // The last entries are numbers without a size, for which the answer is 0 rather than an error.
  // They cover the gaps between known formats, both neighbours of the run from 30 to 36, and
  // values far outside the table such as 100 and -1.
  const Case cases[] = {
      {1, 8},   {2, 16}, {3, 24}, {4, 32}, {5, 32}, {7, 16}, {10, 4}, {12, 8},  {13, 16},
      {14, 32}, {30, 2}, {31, 2}, {32, 4}, {33, 4}, {34, 4}, {35, 4}, {36, 8},  {0, 0},
      {6, 0},   {8, 0},  {9, 0},  {11, 0}, {15, 0}, {29, 0}, {37, 0}, {100, 0}, {-1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(PlinthInterfaceAdapter::GetBitsPerPixel(c.format), c.bits);
  }
}

TEST(PlinthInterfaceAdapter, CreateRectKeepsEachArgumentInItsField) {
  // Four different values, so two swapped arguments would fail at least two of the checks below.
  const host::Rect r = PlinthInterfaceAdapter::CreateRect(1.5f, -2, 30, 0.25f);
  EXPECT_FLOAT_EQ(r.x, 1.5f);
  EXPECT_FLOAT_EQ(r.y, -2);
  EXPECT_FLOAT_EQ(r.width, 30);
  EXPECT_FLOAT_EQ(r.height, 0.25f);
}

// Adds nothing to the base: the test needs just a distinct type that the registry can create and a
// cast can recognise.
class Lamp : public host::Component {};

TEST(PlinthInterfaceAdapter, ComponentTypesComeFromTheRegistryOnly) {
  host::ComponentRegistry::Register<Lamp>("PlinthEngine.Lamp,PlinthEngine");
  // Registration uses the full name, while the lookup takes the short one and answers with the
  // full one.
  EXPECT_EQ(PlinthInterface5::GetTypeByString("Lamp"), "PlinthEngine.Lamp,PlinthEngine");
  EXPECT_EQ(PlinthInterface5::GetTypeByString("System.IO.File"), "");
  auto go = host::SceneObject::Create("g");
  auto lamp = PlinthInterfaceAdapter::AddChildComp("Lamp", go);
  EXPECT_NE(std::dynamic_pointer_cast<Lamp>(lamp), nullptr);
  // The returned component must be the very one attached to the object, not a second instance.
  EXPECT_EQ(go->GetComponent<Lamp>(), lamp);
  EXPECT_EQ(PlinthInterfaceAdapter::AddChildComp("Unknown", go), nullptr);
  // The registry is static, so without this Lamp would stay registered for whatever test runs next
  // in the process.
  host::ComponentRegistry::Clear();
}

// Copies just the characters, with no terminating zero, so the stored asset is as long as its
// text.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PlinthInterfaceAdapter, LoadsAssetsAndRefusesAMissingBundleOrName) {
  test::TempDir dir;
  const std::string path = dir.str() + "/b.assetpk";
  std::string error;
  ASSERT_TRUE(host::WriteBundle(
      path,
      {{"note", "text", "note.txt", Bytes("hi")}, {"more", "text", "more.txt", Bytes("more")}},
      &error))
      << error;
  // Binary mode keeps the platform from translating line ends, which would alter the bundle's
  // bytes.
  std::ifstream in(path, std::ios::binary);
  auto bundle = PlinthInterfaceAdapter::LoadFromMemory(
      std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(PlinthInterfaceAdapter::Load(bundle, "note"));
  EXPECT_TRUE(PlinthInterfaceAdapter::Load(bundle, "note", host::AssetKind::Text));
  // The name exists but as text, so asking for another kind finds nothing: name and kind must both
  // match.
  EXPECT_FALSE(PlinthInterfaceAdapter::Load(bundle, "note", host::AssetKind::Texture));
  EXPECT_EQ(PlinthInterfaceAdapter::LoadAll(bundle).size(), 2u);
  EXPECT_TRUE(PlinthInterfaceAdapter::LoadAll(nullptr).empty());

  // Capturing starts here so that the counts below cover just the refused loads that follow.
  test::LogCapture log;
  EXPECT_FALSE(PlinthInterfaceAdapter::Load(nullptr, "note"));
  EXPECT_FALSE(PlinthInterfaceAdapter::Load(bundle, "", host::AssetKind::Text));
  EXPECT_EQ(
      log.Count("Load asset failed, bundle or resName is null. bundle = null, resName = note"), 1);
  // The shorter text matches both refusals, the null bundle and the missing name, while the longer
  // one above matches the first alone.
  EXPECT_EQ(log.Count("Load asset failed, bundle or resName is null."), 2);
  // The bundle loader's lookups go through the adapter: no bundle, the same line.
  auto loader = host::SceneObject::Create("Asset")->AddComponent<WWWLoader>();
  EXPECT_FALSE(loader->Load("x"));
  EXPECT_EQ(log.Count("Load asset failed, bundle or resName is null. bundle = null, resName = x"),
            1);
  bundle->Unload(true);
}

TEST(PlinthInterfaceAdapter, ExceptionHandlersSeeTheHostLogUntilUnregistered) {
  std::vector<std::string> seen;
  // The handler captures seen by reference, so it has to be unregistered before that vector goes
  // out of scope. The suffix lets one string prove both the text and the type.
  int id = PlinthInterfaceAdapter::RegisterExceptionHandler(
      [&](std::string_view text, std::string_view, host::LogType type) {
        seen.push_back(std::string(text) + (type == host::LogType::Error ? " (error)" : ""));
      });
  host::HostLog::SetConsoleEnabled(false);
  host::HostLog::LogError("boom");
  PlinthInterfaceAdapter::UnregisterExceptionHandler(id);
  // Logged after the handler is gone; if it still ran, seen would hold a second entry.
  host::HostLog::LogError("after");
  host::HostLog::Reset();
  EXPECT_EQ(seen, std::vector<std::string>{"boom (error)"});
  EXPECT_FALSE(PlinthInterfaceAdapter::LoadAssetAtPath("a", host::AssetKind::Any));
}

}  // namespace
}  // namespace orv

#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

// Scene loading, lightmap offsets and the projection switch reach the host's scene loader,
// renderers and cameras.
TEST(PlinthInterfaceAdapter, ScenesLightmapsAndProjectionReachTheHost) {
  host::Host::Reset();
  test::TempDir dir;
  std::string error;
  const std::string path = dir.str() + "/level.assetpk";
  const std::string scene = R"({"roots": [{"name": "ground"}]})";
  // The entry's name, level_2, is what the scene is loaded by; the bundle's file name plays no
  // part in the request.
  ASSERT_TRUE(host::WriteBundle(
      path, {{"level_2", "scene", "s.json", std::vector<uint8_t>(scene.begin(), scene.end())}},
      &error))
      << error;
  // LoadLevelAsync is given just a scene name, so the bundle holding that scene must be loaded
  // first.
  auto bundle = host::AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  auto op = PlinthInterfaceAdapter::LoadLevelAsync("level_2");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone());
  // Loading moves on with host frames. The limit of three makes a load that does not finish fail
  // the next check instead of hanging the test.
  for (int i = 0; i < 3 && !op->isDone(); ++i) host::Host::Frame(0.02);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(host::SceneManager::activeSceneName(), "level_2");
  // An unknown scene is refused at once with a null operation, so callers must test the result
  // before polling it.
  EXPECT_FALSE(PlinthInterfaceAdapter::LoadLevelAsync("no_such_scene"));
  bundle->Unload(true);

  auto go = host::SceneObject::Create("lit");
  auto mesh = go->AddComponent<host::MeshRenderer>();
  PlinthInterfaceAdapter::SetLightmapOffset(mesh, host::Vector4{0.5f, 0.25f, 0.1f, 0.2f});
  const host::Vector4 got = PlinthInterfaceAdapter::GetLightmapOffset(mesh);
  EXPECT_FLOAT_EQ(got.x, 0.5f);
  EXPECT_FLOAT_EQ(got.w, 0.2f);
  // Read from the renderer itself, which proves the value was stored there and not just remembered
  // by the adapter.
  EXPECT_FLOAT_EQ(mesh->lightmapScaleOffset().y, 0.25f);
  // Without a renderer the getter still answers, with an x of 1 rather than 0.
  EXPECT_FLOAT_EQ(PlinthInterfaceAdapter::GetLightmapOffset(nullptr).x, 1.0f);

  auto camera = go->AddComponent<host::Camera>();
  PlinthInterfaceAdapter::SetGameIsOrthoGraphic(camera, true);
  EXPECT_TRUE(camera->orthographic());
  PlinthInterfaceAdapter::SetGameIsOrthoGraphic(camera, false);
  EXPECT_FALSE(camera->orthographic());
  PlinthInterfaceAdapter::SetGameIsOrthoGraphic(nullptr, true);  // nothing to switch
  host::Host::Reset();
}

}  // namespace
}  // namespace orv
