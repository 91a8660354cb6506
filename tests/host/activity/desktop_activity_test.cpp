#include "host/activity/desktop_activity.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

using Lines = std::vector<std::string>;

class DesktopActivityTest : public ::testing::Test {
 protected:
  DesktopActivityTest()
      : activity_([this](std::string_view line) {
          std::lock_guard<std::mutex> g(lines_lock_);
          lines_.emplace_back(line);
        }) {}

  // Every queued message as "target.method(argument)".
  Lines Drain() {
    Lines out;
    activity_.DrainMessages([&](const ActivityMessage& m) {
      out.push_back(m.target + "." + m.method + "(" + m.argument + ")");
    });
    return out;
  }
  Lines LinesContaining(std::string_view what) {
    std::lock_guard<std::mutex> g(lines_lock_);
    Lines out;
    for (const auto& l : lines_)
      if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
  }

  std::mutex lines_lock_;
  Lines lines_;
  DesktopActivity activity_;
};

TEST_F(DesktopActivityTest, PhoneServiceDefaults) {
  struct Case {
    const char* method;
    ActivityArgs args;
    ActivityValue answer;
  } cases[] = {
      {"isPendingUpdate", {}, false},
      {"getLatitude", {}, 0.0},
      {"getLongitude", {}, 0.0},
      {"calcGPSDistance", {1.0f, 2.0f, 3.0f, 4.0f}, 0.0},
      {"resizeJpegImage",
       {std::string("a.jpg"), std::string("b.jpg"), int32_t{64}, int32_t{64}, int32_t{80}},
       false},
      {"Jpush_GetRegistationID", {}, std::string()},
      {"MiPush_GetRegID", {}, std::string()},
      {"Jpush_Init", {}, ActivityValue{}},
      {"scheduleNotification",
       {int32_t{1}, int32_t{5}, std::string("t"), std::string("c"), int32_t{0}},
       ActivityValue{}},
      {"openCrashReport", {}, ActivityValue{}},
      {"Bugly_Init", {std::string("app")}, ActivityValue{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(activity_.Call(c.method, c.args), c.answer);
    EXPECT_EQ(LinesContaining(std::string("] ") + c.method + "(").size(), 1u);
  }
  EXPECT_TRUE(Drain().empty());  // none of these answers later
}

TEST_F(DesktopActivityTest, AsynchronousRequestsAnswerGameMainLater) {
  struct Case {
    const char* method;
    ActivityArgs args;
    const char* message;
  } cases[] = {
      {"OpenLogin", {}, "GameMain.LoginResult(desktop)"},
      {"OpenYYBLogin", {int32_t{1}}, "GameMain.LoginResult(desktop)"},
      {"TakePhoto", {std::string("takePhoto")}, "GameMain.ImagePicker_OnPickFinish()"},
      {"openCamera", {}, "GameMain.ImagePicker_OnPickFinish()"},
      {"VoiceStop", {}, "GameMain.IflytekVoiceHelper_OnVoiceFinish(error@0@)"},
      {"stopRecord", {}, "GameMain.SoundRecorderHelper_OnRecordFinish(error@0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(activity_.Call(c.method, c.args), ActivityValue{});
    EXPECT_EQ(Drain(), Lines{c.message});
  }
}

TEST_F(DesktopActivityTest, MediaScanFromAWorkerIsLoggedWithThePath) {
  std::thread worker([&] {
    activity_.CallStatic("android.media.MediaScannerConnection", "scanFile",
                         {std::vector<std::string>{"/sd/DCIM/Screenshots/s.png"}});
  });
  worker.join();
  EXPECT_EQ(LinesContaining("scanFile"),
            Lines{"[DesktopActivity] android.media.MediaScannerConnection.scanFile("
                  "[\"/sd/DCIM/Screenshots/s.png\"]) -> none"});
}

TEST_F(DesktopActivityTest, DoGetRequestAnswersInRequestOrder) {
  test::HttpServer server;
  server.Route("/ok", test::Scenario{.status = 200, .body = "the body"});
  // Slow first: its answer still comes before the quick one asked after it.
  server.Route("/slow", test::Scenario{.status = 200, .body = "slow", .delay_ms = 100});
  // A bound socket that never listens: connecting to its port is refused.
  const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string refused_url =
      "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok";
  test::TempDir dir;
  const std::string file_url = "file://" + dir.Write("secret.txt", "secret").string();

  const std::string urls[] = {
      server.Url("/slow"),
      server.Url("/ok?token=abc"),
      server.Url("/missing?token=abc"),  // 404
      refused_url,
      file_url,
      "file:///etc/passwd",
  };
  for (const auto& u : urls) EXPECT_EQ(activity_.Call("DoGetRequest", {u}), ActivityValue{});
  activity_.WaitForRequests();

  EXPECT_EQ(Drain(), (Lines{"GameMain.HttpGetResponse(slow)", "GameMain.HttpGetResponse(the body)",
                            "GameMain.HttpGetResponse(error)", "GameMain.HttpGetResponse(error)",
                            "GameMain.HttpGetResponse(error)", "GameMain.HttpGetResponse(error)"}));
  EXPECT_EQ(server.Requests().size(), 3u);
  // Failures are logged without the query; the file URLs were refused before any transfer.
  const Lines failed = LinesContaining("DoGetRequest ");
  ASSERT_EQ(failed.size(), 4u);
  EXPECT_NE(failed[0].find("/missing failed: status 404"), std::string::npos) << failed[0];
  EXPECT_NE(failed[1].find(refused_url + " failed"), std::string::npos) << failed[1];
  EXPECT_NE(failed[2].find("refused " + file_url), std::string::npos) << failed[2];
  EXPECT_NE(failed[3].find("refused file:///etc/passwd"), std::string::npos) << failed[3];
  for (const auto& l : LinesContaining("token")) ADD_FAILURE() << "query logged: " << l;
  ::close(closed);
}

}  // namespace
}  // namespace orv::host
