/*
 * Tests the component that receives messages from the mobile host and passes them on to Lua
 * callbacks and engine services. A scripted activity plays the host: it answers calls, keeps a
 * list of them and posts messages to the GameMain object, while the Lua function record notes what
 * each callback was given. Tests install a callback, send an answer or message, and compare Got
 * and the log lines. The later tests cover record file paths, the upload of the client log to a
 * local server and the loading of the crash configuration.
 */
#include "engine/platform/platform_msg_handler.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_manager.h"
#include "engine/platform/phone_services.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/platform/x_device.h"
#include "engine/resources/res_service.h"
#include "host/activity/scripted_activity.h"
#include "host/files/app_paths.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "tests/engine/net/http_test_util.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class PlatformMsgHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    // The root comes before Initpath, so that the engine's paths point into the temporary folder.
    // The version text written below is what the log upload later sends as appVersion.
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    dir_.Write("streaming/version/version.txt", "321");
    // These singletons and static handlers outlive a test. They are emptied so that a message
    // cannot reach a callback left by an earlier one.
    ResService::DestroyInstance();
    PlatformMsgHandler::ResetForTest();
    PlatformSDK::DestroyInstance();
    ImagePicker::DestroyInstance();
    LocationService::DestroyInstance();
    IflytekVoiceHelper::m_voice_finish_handler = {};
    IflytekVoiceHelper::m_volume_change_handler = {};
    SoundRecorder::m_record_finish_handler = {};
    SoundRecorder::m_volume_change_handler = {};
    // HttpManager hands over its callback through this slot; with it the answer to a Lua GET
    // arrives at the handler under test.
    CommonProxy::SetHttpCallBackFun = &PlatformMsgHandler::SetHttpCallBack;
    activity_ = std::make_shared<host::ScriptedActivity>();
    host::Activity::Install(activity_);
    id_ = QLog::AddObserver([this](int, std::string_view t) { lines_.emplace_back(t); });
    // Each argument goes through tostring because table.concat does not accept nil or booleans; a
    // missing argument is therefore noted as nil.
    Lua("got = {}; function record(...) local a = {...} "
        "got[#got + 1] = table.concat({tostring(a[1]), tostring(a[2]), tostring(a[3]), "
        "tostring(a[4])}, '|') end");
    // Host messages are addressed by object name, so the receiver has to sit on an object called
    // GameMain.
    receiver_ = host::SceneObject::Create("GameMain")->AddComponent<PlatformMsgHandler>();
  }
  void TearDown() override {
    QLog::RemoveObserver(id_);
    host::Activity::Install(nullptr);
    CommonProxy::ClearSlots();
    PlatformMsgHandler::ResetForTest();
    // These are plain statics written by the upload and web log tests, so they get their starting
    // values back by hand.
    ClientInfo::DitchName.clear();
    ClientInfo::StaticUrl.clear();
    ClientInfo::upLoad_clientLog_url.clear();
    ClientInfo::upLoad_last_clientLog_flag = true;
    host::Host::Reset();
  }
  static void Lua(const std::string& code) { LuaScriptMgr::Instance().DoString(code); }
  static host::lua::FunctionRef Fn(const std::string& name) {
    return LuaScriptMgr::Instance().GetLuaFunction(name);
  }
  // The records of `record` so far, "a|b|c|d" each.
  static std::vector<std::string> Got() {
    // Reading also empties the list, so each call returns only what was recorded since the
    // previous one. An empty result means that no callback ran.
    std::vector<std::string> out;
    lua_State* L = LuaScriptMgr::Instance().L();
    lua_getglobal(L, "got");
    for (int i = 1;; ++i) {
      lua_rawgeti(L, -1, i);
      if (lua_isnil(L, -1)) break;
      out.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    // Leaving the loop keeps two values on the Lua stack, the nil that ended it and the got table,
    // so both are popped.
    lua_pop(L, 2);
    Lua("got = {}");
    return out;
  }
  // Matches a whole line, while LogHas below accepts the text anywhere in a line.
  bool Logged(const std::string& line) const {
    for (const auto& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }
  bool LogHas(const std::string& text) const {
    for (const auto& l : lines_) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  test::TempDir dir_;
  std::shared_ptr<host::ScriptedActivity> activity_;
  std::shared_ptr<PlatformMsgHandler> receiver_;
  int id_ = 0;
  std::vector<std::string> lines_;
};

using Lines = std::vector<std::string>;

TEST_F(PlatformMsgHandlerTest, GetAnswersReachTheCallbackWithCodeTextAndUtf16Length) {
  struct Case {
    std::string answer, expected;
  };
  // The text error and an empty answer both arrive as code -1 with no text. The length counts
  // UTF-16 units and not bytes: the accented letter takes 1 and the emoji 2, so six bytes are
  // reported as 3.
  const Case cases[] = {
      {"error", "-1||0|true"},
      {"", "-1||0|true"},
      {"ab", "1|ab|2|true"},
      {"\xC3\xA9\xF0\x9F\x98\x80", "1|\xC3\xA9\xF0\x9F\x98\x80|3|true"},  // é and an emoji
  };
  for (const auto& c : cases) {
    // A callback is used up by one answer, so each case has to install it again.
    PlatformMsgHandler::SetHttpCallBack(Fn("record"));
    PlatformMsgHandler::HttpGetResponse(c.answer);
    EXPECT_EQ(Got(), Lines{c.expected}) << c.answer;
  }
  // Nobody waits: only the lines; the answer's text never reaches the log.
  lines_.clear();
  PlatformMsgHandler::HttpGetResponse("secret-token");
  // Only the length is logged, here the 12 characters of the answer.
  EXPECT_EQ(lines_.at(0), "HttpGetResponse callback response = <12 chars>");
  EXPECT_FALSE(LogHas("secret-token"));
  EXPECT_TRUE(Got().empty());
}

// A step web log used to empty the one callback slot, so the Lua GET's answer reached nobody.
TEST_F(PlatformMsgHandlerTest, AnswersGoToTheirRequestsInOrderAcrossAWebLog) {
  // An empty answer lets the host accept the request; the Fail call further down makes it refuse.
  activity_->Answer("DoGetRequest", host::ActivityValue{});
  // The space and the ampersand have to be escaped in the query, as %20 and %26, or the ampersand
  // would start a new parameter.
  activity_->Answer("getSingleOsType", std::string("dev 1&2"));
  ClientInfo::StaticUrl = "http://stats/step";
  ClientInfo::DitchName = "ch=7";
  HttpManager get;
  get.SetUrl("http://game/list");
  get.SetCallBackFunc(Fn("record"));
  get.AsyncHttpGetRequest();
  // The web log has no callback but still takes a place in the queue, so two answers are awaited.
  // Without that place its answer would be given to whichever request comes next.
  PlatformMsgHandler::WebLog("init_loading");
  ASSERT_EQ(PlatformMsgHandler::PendingGetCount(), 2u);
  const std::string url = std::get<std::string>(activity_->calls().back().args.at(0));
  EXPECT_EQ(url.rfind("http://stats/step?ditch_name=ch%3D7&client_uid=dev%201%262&client_type=", 0),
            0u)
      << url;
  EXPECT_NE(url.find("&ac=init_loading"), std::string::npos);
  // Answers are matched by order alone: the first belongs to the Lua GET, and the second is taken
  // by the web log without a callback.
  PlatformMsgHandler::HttpGetResponse("list body");
  PlatformMsgHandler::HttpGetResponse("log ok");
  EXPECT_EQ(Got(), Lines{"1|list body|9|true"});
  EXPECT_EQ(PlatformMsgHandler::PendingGetCount(), 0u);
  // A request the host refused queues nothing, so it cannot take a later answer.
  activity_->Fail("DoGetRequest", "no network");
  get.AsyncHttpGetRequest();
  EXPECT_EQ(PlatformMsgHandler::PendingGetCount(), 0u);
}

TEST_F(PlatformMsgHandlerTest, PauseTellsLuaBeforeTheSdkCallbacks) {
  // All three functions append to one list, so the test can compare the order across the Lua hook
  // and the SDK callbacks.
  Lua("order = {} function OnBackstageFlag(b) order[#order + 1] = 'flag ' .. tostring(b) end "
      "function onPause() order[#order + 1] = 'pause' end "
      "function onBack() order[#order + 1] = 'reback' end "
      "function order_text() return table.concat(order, ',') end");
  PlatformSDK::Instance().SetPauseCallback(Fn("onPause"));
  PlatformSDK::Instance().SetRebackCallback(Fn("onBack"));
  host::Host::Frame(0.02);
  host::Host::SetApplicationPause(true);
  host::Host::SetApplicationPause(false);
  auto r = LuaScriptMgr::Instance().LazyCallFuction("order_text");
  ASSERT_TRUE(r && !r->empty());
  // In both directions the flag function runs first and the SDK callback second, so a script
  // already knows the new state when its callback is called.
  EXPECT_EQ(std::get<std::string>(r->at(0)), "flag true,pause,flag false,reback");
  EXPECT_FALSE(receiver_->isPause);
}

TEST_F(PlatformMsgHandlerTest, HostMessagesReachTheirServices) {
  Lua("function login(t) got[#got + 1] = 'login ' .. t end");
  PlatformSDK::Instance().mCallback = Fn("login");
  IflytekVoiceHelper::m_volume_change_handler = Fn("record");
  activity_->PostMessage("GameMain", "LoginResult", "token-xyz");
  // The text is no number, so the failure is logged, the callback is not run and later messages
  // still get through. The next message shows that spaces around a number are accepted.
  activity_->PostMessage("GameMain", "IflytekVoiceHelper_OnVolumeChange", "x");
  activity_->PostMessage("GameMain", "IflytekVoiceHelper_OnVolumeChange", " 7 ");
  activity_->PostMessage("GameMain", "OnResume");
  host::Host::Frame(0.02);
  EXPECT_EQ(Got(), (Lines{"login token-xyz", "7|nil|nil|nil"}));
  // The login token reaches the callback in full, but the log line carries only its length of 9.
  EXPECT_TRUE(Logged(">>>>><<<<< LoginResult -> <9 chars>"));
  EXPECT_FALSE(LogHas("token-xyz"));
  EXPECT_TRUE(LogHas("PlatformMsgHandler.IflytekVoiceHelper_OnVolumeChange failed"));
  EXPECT_TRUE(Logged("PlatformMsgHandler>>>>><<<<< OnResume -> "));
  // An unknown message name is reported by the return value, without an exception.
  EXPECT_FALSE(receiver_->OnMessage("NoSuchMessage", ""));
  EXPECT_EQ(PlatformMsgHandler::GetInstance(), receiver_);
  receiver_->gameObject()->GetComponent<PlatformMsgHandler>();
  // The test still holds a reference after the destruction, so a null instance shows that it
  // follows the object's destruction and not the last reference.
  host::Object::DestroyImmediate(receiver_);
  EXPECT_EQ(PlatformMsgHandler::GetInstance(), nullptr);
}

TEST_F(PlatformMsgHandlerTest, VoiceRecorderAndPickerResults) {
  struct Case {
    const char* message;
    std::string argument;
    Lines expected;
  };
  // These callbacks stay installed for the whole table, unlike the GET callbacks, which are used
  // up by one answer.
  IflytekVoiceHelper::m_voice_finish_handler = Fn("record");
  SoundRecorder::m_record_finish_handler = Fn("record");
  ImagePicker::Instance().mCallback = Fn("record");
  // The argument is split at the @ signs into text, number and rest. When the text is error the
  // callback gets false and 0, so the x in the number's place does no harm. With any other text
  // the number must parse, or the callback is not run at all.
  const Case cases[] = {
      {"IflytekVoiceHelper_OnVoiceFinish", "hello@42@more", {"true|hello|42|more"}},
      {"IflytekVoiceHelper_OnVoiceFinish", "error@x@y", {"false|error|0|"}},
      {"IflytekVoiceHelper_OnVoiceFinish", "hello@many@more", {}},  // the number fails
      {"SoundRecorderHelper_OnRecordFinish", "local/a.amr@12", {"true|local/a.amr|12|nil"}},
      {"SoundRecorderHelper_OnRecordFinish", "error@0", {"false|error|0|nil"}},
      {"ImagePicker_OnPickFinish", "", {"false||nil|nil"}},
      {"ImagePicker_OnPickFinish", "p.jpg", {"true|p.jpg|nil|nil"}},
  };
  for (const auto& c : cases) {
    // The result says that the name is known, not that the handling worked: it is true for the
    // case with the unreadable number as well.
    EXPECT_TRUE(receiver_->OnMessage(c.message, c.argument));
    EXPECT_EQ(Got(), c.expected) << c.message << " " << c.argument;
  }
  // Two pick requests before an answer: the answer goes to the second callback.
  Lua("function first() got[#got + 1] = 'first' end");
  activity_->Answer("TakePhoto", host::ActivityValue{});
  ImagePicker::Instance().TakePhoto(Fn("first"));
  // The picker keeps a single callback and the newer request replaces the older one, so first is
  // not called.
  ImagePicker::Instance().TakePhoto(Fn("record"));
  ImagePicker::Instance().OnPickFinish("q.jpg");
  EXPECT_EQ(Got(), Lines{"true|q.jpg|nil|nil"});
}

TEST_F(PlatformMsgHandlerTest, LocationAndPushAnswers) {
  auto& loc = LocationService::Instance();
  // No answer has been scripted for the permission at this point, so these two lines check what
  // the service says by default.
  EXPECT_TRUE(loc.isLocatingPermitted());
  EXPECT_FALSE(loc.isLocatingDenied());
  // update asks the host whether a position is waiting, and only then are the coordinates passed
  // on.
  activity_->Answer("isPendingUpdate", true);
  activity_->Answer("getLatitude", 31.5);
  activity_->Answer("getLongitude", 121.25);
  activity_->Answer("setPendingUpdate", host::ActivityValue{});
  loc.SetCallBack(Fn("record"));
  loc.update();
  EXPECT_EQ(Got(), Lines{"31.5|121.25|nil|nil"});
  // The last host call must be setPendingUpdate with false; otherwise the same position would be
  // delivered again at the next update.
  EXPECT_FALSE(std::get<bool>(activity_->calls().back().args.at(0)));
  Lua("function other() end");
  // The callback is removed without comparing it to the argument, so the update after it reaches
  // nobody although the host still reports a pending position.
  loc.UnsetCallBack(Fn("other"));  // whatever is passed
  loc.update();
  EXPECT_TRUE(Got().empty());
  activity_->Answer("Jpush_GetRegistationID", std::string());
  activity_->Answer("MiPush_GetRegID", std::string("mi-1"));
  // This getter turns an empty id into the text Not Found, while the one below it returns the
  // host's answer unchanged.
  EXPECT_EQ(JPushHelper::Instance().GetJpushRegistationID(), "Not Found");
  EXPECT_EQ(JPushHelper::Instance().Jpush_GetRegistationID(), "");
  EXPECT_EQ(MiPushHelper::Instance().GetMiPushRegID(), "mi-1");
}

TEST_F(PlatformMsgHandlerTest, RecordFilesStayInTheirFolder) {
  const fs::path root = SoundRecorder::RecordRoot();
  dir_.Write("persistent/record/local/a.amr", "voice");
  // The target folder sent/2024 does not exist yet, so the move has to create it.
  SoundRecorder::Instance().MoveRecord("local/a.amr", "sent/2024/a.amr");
  EXPECT_TRUE(fs::exists(root / "sent/2024/a.amr"));
  EXPECT_FALSE(fs::exists(root / "local/a.amr"));
  dir_.Write("persistent/secret.txt", "keep");
  activity_->Answer("resizeJpegImage", true);
  // Refused are an absolute path, a climb to the parent, a climb hidden behind a folder name,
  // backslashes, an embedded zero byte and an empty path. The explicit length of 3 is needed,
  // since the string would otherwise end at the zero byte and become a plain a.
  const std::vector<std::string> refused = {
      "/etc/passwd", "../secret.txt", "a/../../secret.txt", "a\\..\\b", std::string("a\0b", 3), ""};
  for (const std::string& bad : refused) {
    SoundRecorder::Instance().RemoveRecord(bad);
    // A bad path is tried as the source and then as the target; the existing record must survive
    // both.
    SoundRecorder::Instance().MoveRecord(bad, "x.amr");
    SoundRecorder::Instance().MoveRecord("sent/2024/a.amr", bad);
    EXPECT_FALSE(ImagePicker::Instance().ResizeJpegImage(bad, "out.jpg", 1, 1, 50)) << bad;
  }
  // The path is checked before the host is called, so none of the refused ones got that far.
  EXPECT_EQ(activity_->CountOf("resizeJpegImage"), 0);
  EXPECT_TRUE(fs::exists(dir_.str() + "/persistent/secret.txt"));
  EXPECT_TRUE(fs::exists(root / "sent/2024/a.amr"));
  SoundRecorder::Instance().RemoveRecord("sent/2024/a.amr");
  EXPECT_FALSE(fs::exists(root / "sent/2024/a.amr"));
}

// Adds a local HTTP server and a routine driver to the fixture, because the upload runs over
// several frames and ends in a real request.
class ClientLogUploadTest : public PlatformMsgHandlerTest {
 protected:
  void SetUp() override {
    PlatformMsgHandlerTest::SetUp();
    driver_.emplace();  // resets the host loop: the receiver comes back after it
    receiver_ = host::SceneObject::Create("GameMain")->AddComponent<PlatformMsgHandler>();
    // Only wifi answers true, which gives the form its netType value; the client_uid comes from
    // getOsType below.
    for (const char* m : {"is2GConnected", "is3GConnected", "is4GConnected"}) {
      activity_->Answer(m, false);
    }
    activity_->Answer("isWifiConnected", true);
    activity_->Answer("getOsType", std::string("dev-9"));
    server_.Route("/clientlog", {.status = 200, .body = "ok"});
    ClientInfo::DitchName = "12";
    ClientInfo::upLoad_clientLog_url = server_.Url("/clientlog");
  }
  void TearDown() override {
    // The driver goes first, since the base class resets the host loop that it runs on.
    driver_.reset();
    PlatformMsgHandlerTest::TearDown();
  }
  test::HttpServer server_;
  // Optional, so that it can be built in SetUp after the base fixture and not together with the
  // members.
  std::optional<test::RoutineDriver> driver_;
};

TEST_F(ClientLogUploadTest, TenFieldsOncePerRunAndTheLogAsAFilePart) {
  receiver_->StartPostUpload("user name");
  // The second call in the same run is ignored, so the body that arrives carries the first user
  // name.
  receiver_->StartPostUpload("again");
  driver_->FramesUntil([&] { return server_.Requests("/clientlog").size() == 1; });
  ASSERT_EQ(server_.Requests("/clientlog").size(), 1u);
  const std::string model = XDevice::Instance().getDeviceModel();
  HttpForm form;
  // The body is compared as text, so the order of the fields matters as well as their values. No
  // previous log exists yet, and the fields go out as a plain encoded form.
  for (auto [k, v] : HttpNameValues{{"appName", "Aldmoor"},
                                    {"appVersion", "321"},
                                    {"client_uid", "dev-9"},
                                    {"deviceInfo", model},
                                    {"ditch_name", "12"},
                                    {"fileType", "log"},
                                    {"game", "orvgame"},
                                    {"netType", "wifi"},
                                    {"problemMsg", "log upload"},
                                    {"platUserName", "user name"}}) {
    form.AddField(k, v);
  }
  EXPECT_EQ(server_.Requests("/clientlog")[0].body, form.Encode());
  EXPECT_TRUE(Logged("upload log ===> StartPostUpload"));

  // Next run, with the previous run's log: multipart, the log as "clientLog.dat".
  PlatformMsgHandler::ResetForTest();
  // This is the file the upload looks for; its presence changes the request from the plain form to
  // multipart.
  dir_.Write("persistent/last_orvgame.log", "line one\nline two\n");
  receiver_->StartPostUpload("u");
  driver_->FramesUntil([&] { return server_.Requests("/clientlog").size() == 2; });
  ASSERT_EQ(server_.Requests("/clientlog").size(), 2u);
  const auto r = server_.Requests("/clientlog")[1];
  EXPECT_EQ(r.Header("Content-Type").value_or("").rfind("multipart/form-data", 0), 0u);
  EXPECT_NE(r.body.find("name=\"clientLog\"; filename=\"clientLog.dat\"\r\nContent-Type: "
                        "application/octet-stream\r\n\r\nline one\nline two\n"),
            std::string::npos);
  EXPECT_NE(r.body.find("name=\"platUserName\"\r\n\r\nu\r\n"), std::string::npos);
}

TEST_F(ClientLogUploadTest, SwitchedOffOrNoDevelopmentEndpointUploadsNothing) {
  // The switch stops the upload on an ordinary channel and leaves only the log line behind.
  ClientInfo::upLoad_last_clientLog_flag = false;
  receiver_->StartPostUpload("u");
  EXPECT_TRUE(Logged("upload log ===> False Open"));
  // The development channel ignores the switch but needs its endpoint set.
  ClientInfo::DitchName = "88";
  receiver_->StartPostUpload("u");
  // The attempt without an endpoint does not count as this run's upload, so the next call, made
  // once the endpoint is set, can still send.
  EXPECT_FALSE(PlatformMsgHandler::is_upload_last_log);
  PlatformMsgHandler::dev_clientlog_url = server_.Url("/clientlog");
  receiver_->StartPostUpload("u");
  driver_->FramesUntil([&] { return !server_.Requests("/clientlog").empty(); });
  EXPECT_EQ(server_.Requests("/clientlog").size(), 1u);
}

// The crash configuration is looked for first in the writable folder and then in the package. A
// copy that fails to load must not end the attempt until the packaged one has failed too.
TEST_F(PlatformMsgHandlerTest, CrashConfigRunsTextOnlyAndFallsBackToThePackagedCopy) {
  dir_.Write("persistent/platform/crashConfig.lua", "crash_from = 'writable'");
  PlatformMsgHandler::ReadCrashConfig();
  // Reads the global that the loaded text sets, which tells the two copies apart; it gives an
  // empty string when nothing has set it.
  auto from = [] {
    lua_State* L = LuaScriptMgr::Instance().L();
    lua_getglobal(L, "crash_from");
    std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return v;
  };
  EXPECT_EQ(from(), "writable");
  // A precompiled chunk is refused; the packaged text runs instead.
  dir_.Write("persistent/platform/crashConfig.lua", std::string("\x1bLJ\x02 binary", 11));
  // The writable copy now starts with the escape byte that marks a precompiled Lua chunk. Its
  // refusal is logged, and the text written here is run in its place.
  dir_.Write("streaming/platform/crashConfig.lua", "crash_from = 'packaged'");
  PlatformMsgHandler::ReadCrashConfig();
  EXPECT_EQ(from(), "packaged");
  EXPECT_TRUE(LogHas("Load crashConfig error, try to reload crashConfig from asset : "));
  // Now neither copy can be loaded: the writable one is still the binary chunk and the packaged
  // one does not parse, which leads to the final error line.
  dir_.Write("streaming/platform/crashConfig.lua", "this is not lua");
  PlatformMsgHandler::ReadCrashConfig();
  EXPECT_TRUE(LogHas("Load crashConfig error, stop the game : "));
}

}  // namespace
}  // namespace orv
