/*
 * Calls the desktop activity by method name and checks its three outputs: the direct answer, the
 * log lines and the messages queued for later delivery. The fixture gathers log lines through a
 * callback and empties the message queue on request. Web requests finish in the background, so a
 * test waits for them before it drains the queue.
 */
#include "host/activity/desktop_activity.h"

#include <cmath>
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

#include "host/files/app_paths.h"
#include "host/image/image_codec.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

using Lines = std::vector<std::string>;

class DesktopActivityTest : public ::testing::Test {
 protected:
  // The callback can run on a worker thread, as in the media scan test, so each append takes the
  // lock. The line arrives as a view and is copied into a string that the fixture owns.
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
  // Returns copies, so the caller can examine the matches without holding the lock.
  Lines LinesContaining(std::string_view what) {
    std::lock_guard<std::mutex> g(lines_lock_);
    Lines out;
    for (const auto& l : lines_)
      if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
  }

  std::mutex lines_lock_;
  Lines lines_;
  // Declared last, so it is built after the lock and the lines that its callback uses, and
  // destroyed before them.
  DesktopActivity activity_;
};

TEST_F(DesktopActivityTest, PhoneServiceDefaults) {
  struct Case {
    const char* method;
    ActivityArgs args;
    // Comparison covers the held type as well as the value: false, 0.0 and an empty string are
    // three different answers, and ActivityValue{} means no answer at all.
    ActivityValue answer;
  } cases[] = {
      {"isPendingUpdate", {}, false},
      {"getLatitude", {}, 0.0},
      {"getLongitude", {}, 0.0},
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
    // The "] " before the name and the "(" after it tie the match to the whole method name, so the
    // count is exactly the one line logged for this call.
    EXPECT_EQ(LinesContaining(std::string("] ") + c.method + "(").size(), 1u);
  }
  EXPECT_TRUE(Drain().empty());  // none of these answers later
}

// The stand-in answered false, 0 and false to these three whatever was asked.
TEST_F(DesktopActivityTest, FileChecksLookInTheDataFolderOnly) {
  test::TempDir dir;
  // The path roots are shared by the whole process, so they are saved here and put back at the end
  // for the tests that follow.
  const AppPathRoots saved{AppPaths::dataPath(), AppPaths::persistentDataPath(),
                           AppPaths::streamingAssetsPath(), AppPaths::temporaryCachePath()};
  EXPECT_EQ(activity_.Call("IsFileExist", {std::string("a.txt")}), ActivityValue{false})
      << "no data folder yet";
  AppPaths::SetUnder(dir.str());
  dir.Write("persistent/saves/a.txt", "x");
  // A real file one level above the persistent folder. The false answers for it therefore come
  // from the folder limit and not from a missing file.
  dir.Write("outside.txt", "x");
  struct Case {
    std::string path;
    bool exists;
  };
  // A relative path starts at the persistent data folder, and an absolute one counts only when it
  // lies inside that folder. That is why "/saves/a.txt" is false while the full path to the same
  // file is true. A ".." is accepted as long as the result stays inside, and a directory or an
  // empty path does not count as a file.
  for (const Case& c :
       {Case{"saves/a.txt", true}, Case{"/saves/a.txt", false},
        Case{AppPaths::persistentDataPath() + "/saves/a.txt", true},
        Case{"saves/../saves/a.txt", true}, Case{"saves/b.txt", false}, Case{"saves", false},
        Case{"../outside.txt", false}, Case{dir.str() + "/outside.txt", false}, Case{"", false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(activity_.Call("IsFileExist", {c.path}), ActivityValue{c.exists});
  }
  AppPaths::Set(saved);
}

TEST_F(DesktopActivityTest, GpsDistanceIsTheGreatCircleInMetres) {
  // kR is the sphere's radius in metres, so one degree of arc is kR * kPi / 180, about 111,195 m.
  constexpr double kR = 6371008.8, kPi = 3.14159265358979323846;
  // The spherical law of cosines as the yardstick (fine away from tiny distances).
  auto cosines = [&](double a, double b, double c, double d) {
    const double r = kPi / 180;
    return kR * std::acos(std::sin(a * r) * std::sin(c * r) +
                          std::cos(a * r) * std::cos(c * r) * std::cos((d - b) * r));
  };
  struct Case {
    // Coordinates go in as floats. The yardstick is given the same float literals for the two
    // cities, so rounding of the input does not show up as an error in the distance.
    float lat1, lon1, lat2, lon2;
    double metres;
  };
  // The cases cover one degree of latitude, opposite points half a circle apart (about 20,015 km),
  // and a pair across the 180th meridian that must come out 20 degrees apart and not 340.
  // Identical points expect a literal 0, because the yardstick is weak at tiny distances.
  for (const Case& c :
       {Case{0, 0, 1, 0, kR * kPi / 180}, Case{0, 0, 0, 180, kR * kPi},
        Case{10, 170, 10, -170, cosines(10, 170, 10, -170)},
        Case{48.8566f, 2.3522f, 51.5074f, -0.1278f, cosines(48.8566f, 2.3522f, 51.5074f, -0.1278f)},
        Case{30, 40, 30, 40, 0}}) {
    SCOPED_TRACE(c.metres);
    auto answer = activity_.Call("calcGPSDistance", {c.lat1, c.lon1, c.lat2, c.lon2});
    ASSERT_TRUE(std::holds_alternative<double>(answer));
    EXPECT_NEAR(std::get<double>(answer), c.metres, 0.5);
  }
  // A fixed figure of 343.5 km, give or take 1 km, which does not depend on kR or on the yardstick
  // formula above.
  EXPECT_NEAR(
      std::get<double>(activity_.Call("calcGPSDistance", {48.8566f, 2.3522f, 51.5074f, -0.1278f})),
      343.5e3, 1e3);
  // Two arguments where four are needed give 0.0 and no exception.
  EXPECT_EQ(activity_.Call("calcGPSDistance", {1.0f, 2.0f}), ActivityValue{0.0});
}

TEST_F(DesktopActivityTest, ResizeJpegImageScalesToFitAndWritesAJpeg) {
  test::TempDir dir;
  // Twice as wide as it is high, so a resize that ignored the proportions would show in the output
  // size.
  image::Image picture{40, 20, {}};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool left = x < 20;
      picture.rgba.insert(picture.rgba.end(),
                          {uint8_t(left ? 250 : 0), 0, uint8_t(left ? 0 : 250), 255});
    }
  dir.Write("src.png", image::EncodePng(picture));
  const std::string src = dir.str() + "/src.png", dest = dir.str() + "/out.jpg";
  // An empty source name stands for the PNG written above. Every call writes to the same out.jpg,
  // so the file must be read before the next successful resize.
  auto resize = [&](int w, int h, const std::string& from = "") {
    return activity_.Call("resizeJpegImage",
                          {from.empty() ? src : from, dest, int32_t{w}, int32_t{h}, int32_t{90}});
  };
  ASSERT_EQ(resize(10, 10), ActivityValue{true});
  const std::string written = dir.Read("out.jpg");
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(written[0]), 0xFF);  // a JPEG's start-of-image marker
  EXPECT_EQ(static_cast<unsigned char>(written[1]), 0xD8);
  auto out = image::Decode(written);
  ASSERT_TRUE(out);
  // Fitting 40x20 into 10x10 allows a factor of 10/40 = 0.25 by width and 10/20 = 0.5 by height.
  // The smaller one applies to both sides and gives 10x5.
  EXPECT_EQ(out->width, 10);
  EXPECT_EQ(out->height, 5);
  // The left half stays red, the right half blue.
  const auto px = [&](int x, int y) { return &out->rgba[(static_cast<size_t>(y) * 10 + x) * 4]; };
  // JPEG is lossy, so 250 and 0 are checked with wide margins. Columns 1 and 8 keep clear of the
  // colour edge at column 5, where the two halves blend.
  EXPECT_GT(px(1, 2)[0], 200);
  EXPECT_LT(px(1, 2)[2], 60);
  EXPECT_GT(px(8, 2)[2], 200);
  EXPECT_LT(px(8, 2)[0], 60);
  // Never enlarged.
  ASSERT_EQ(resize(400, 400), ActivityValue{true});
  // The box would allow a factor of 400/40 = 10, but the scale stops at 1 and the width stays 40.
  EXPECT_EQ(image::Decode(dir.Read("out.jpg"))->width, 40);

  // A zero width, undecodable bytes and a missing source all answer false and do not throw.
  EXPECT_EQ(resize(0, 10), ActivityValue{false});
  dir.Write("junk.jpg", "not a picture");
  EXPECT_EQ(resize(10, 10, dir.str() + "/junk.jpg"), ActivityValue{false});
  EXPECT_EQ(resize(10, 10, dir.str() + "/missing.jpg"), ActivityValue{false});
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
    // No wait is needed here, because the message is already queued when Call returns. Draining in
    // each round also keeps one case's message out of the next comparison.
    EXPECT_EQ(Drain(), Lines{c.message});
  }
}

TEST_F(DesktopActivityTest, MediaScanFromAWorkerIsLoggedWithThePath) {
  std::thread worker([&] {
    activity_.CallStatic("android.media.MediaScannerConnection", "scanFile",
                         {std::vector<std::string>{"/sd/DCIM/Screenshots/s.png"}});
  });
  // The join makes sure the line has been written before it is looked up.
  worker.join();
  // A static call is logged as class and method joined by a dot, a string list appears quoted in
  // brackets, and an empty answer reads "none".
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
  // The port is still zero, so the system picks a free one and getsockname then writes it into
  // addr. The socket stays open until the end of the test, which keeps the port from being reused.
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string refused_url =
      "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok";
  test::TempDir dir;
  // The file exists, so its error answer comes from the refused scheme and not from a failed read.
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
  // Without this wait the drain below could run before the delayed answer has been queued.
  activity_.WaitForRequests();

  // Six requests give six answers. The bad status, the refused connection and both file URLs all
  // reach the game as the same "error", and only the log tells them apart.
  EXPECT_EQ(Drain(), (Lines{"GameMain.HttpGetResponse(slow)", "GameMain.HttpGetResponse(the body)",
                            "GameMain.HttpGetResponse(error)", "GameMain.HttpGetResponse(error)",
                            "GameMain.HttpGetResponse(error)", "GameMain.HttpGetResponse(error)"}));
  // The slow, the good and the missing URL reach the server; the closed port and the two file URLs
  // do not.
  EXPECT_EQ(server.Requests().size(), 3u);
  // Failures are logged without the query; the file URLs were refused before any transfer.
  const Lines failed = LinesContaining("DoGetRequest ");
  ASSERT_EQ(failed.size(), 4u);
  // The text expects " failed" directly after "/missing", which holds only if "?token=abc" was cut
  // off.
  EXPECT_NE(failed[0].find("/missing failed: status 404"), std::string::npos) << failed[0];
  EXPECT_NE(failed[1].find(refused_url + " failed"), std::string::npos) << failed[1];
  EXPECT_NE(failed[2].find("refused " + file_url), std::string::npos) << failed[2];
  EXPECT_NE(failed[3].find("refused file:///etc/passwd"), std::string::npos) << failed[3];
  // This searches the whole log, so the lines for the calls themselves must leave out the query
  // too.
  for (const auto& l : LinesContaining("token")) ADD_FAILURE() << "query logged: " << l;
  ::close(closed);
}

}  // namespace
}  // namespace orv::host
