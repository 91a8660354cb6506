// The way back from the host: queued messages, pause and focus reach the scene at the start of
// the next frame, in posting order, on the main thread.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/activity/scripted_activity.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

using Lines = std::vector<std::string>;

// Handles "Note" and "Ping" (which posts "Pong", handled too); records every callback with the
// frame it ran in and whether it ran on the main thread.
class Receiver : public Component {
 public:
  // False tells the host that the method was not handled. The test of undeliverable messages
  // relies on this for "NoSuchMethod".
  bool OnMessage(std::string_view method, const std::string& arg) override {
    if (method != "Note" && method != "Ping" && method != "Pong") return false;
    Add(std::string(method) + "(" + arg + ")");
    if (method == "Ping") Activity::Current()->PostMessage("GameMain", "Pong", arg);
    return true;
  }
  void Update() override { Add("Update"); }
  void OnApplicationPause(bool paused) override { Add(paused ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool focused) override { Add(focused ? "Focus" : "Blur"); }

  void Add(const std::string& what) {
    const bool main = std::this_thread::get_id() == main_thread;
    // The suffix appears only for a callback on another thread, so the exact list comparisons in
    // the tests also prove the thread.
    events.push_back(std::to_string(Time::frameCount()) + " " + what + (main ? "" : " OFF-MAIN"));
  }
  // Taken when the component is built, which happens on the thread that runs the test and its
  // frames.
  std::thread::id main_thread = std::this_thread::get_id();
  Lines events;
};

class MessageDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Host and log state is static and outlives a test. The reset also restarts the frame count,
    // on which the numbers in the expected events depend.
    Host::Reset();
    HostLog::Reset();
    HostLog::SetConsoleEnabled(false);
    HostLog::Subscribe([this](std::string_view text, std::string_view, LogType type) {
      // Only warnings are kept, the level at which an undeliverable message is reported.
      if (type == LogType::Warning) warnings_.emplace_back(text);
    });
    activity_ = std::make_shared<ScriptedActivity>();
    Activity::Install(activity_);
    receiver_ = SceneObject::Create("GameMain")->AddComponent<Receiver>();
    Host::Frame(0.02);  // frame 1: the receiver starts
    // Drops what was recorded in frame 1, so the expected events in each test begin with frame 2.
    receiver_->events.clear();
  }
  void TearDown() override {
    Activity::Install(nullptr);
    Host::Reset();
    HostLog::Reset();
  }

  std::shared_ptr<ScriptedActivity> activity_;
  std::shared_ptr<Receiver> receiver_;
  Lines warnings_;
};

TEST_F(MessageDeliveryTest, WorkerPostsReachGameMainFirstInTheNextFrameInPostingOrder) {
  // During frame 2 a worker posts messages interleaved with pause and focus.
  struct Post : Component {
    std::shared_ptr<HostActivity> activity;
    bool done = false;
    void Update() override {
      // Update runs in every frame, and without this flag frame 3 would post the whole series
      // again.
      if (done) return;
      done = true;
      // The worker gets its own shared pointer to the activity and does not touch the component.
      std::thread worker([a = activity] {
        a->PostMessage("GameMain", "Note", "a");
        a->PostPause(true);
        a->PostMessage("GameMain", "Note", "b");
        a->PostFocus(false);
        a->PostPause(false);
        a->PostFocus(true);
        a->PostMessage("GameMain", "Note", "c");
      });
      // Joining inside Update puts all seven posts in the queue before frame 2 ends, so the result
      // does not depend on thread timing.
      worker.join();
    }
  };
  SceneObject::Create("worker")->AddComponent<Post>()->activity = activity_;
  Host::Frame(0.02);
  // The posts were made during this frame, yet none is delivered in it.
  EXPECT_EQ(receiver_->events, Lines{"2 Update"});
  receiver_->events.clear();

  Host::Frame(0.02);
  // Messages, pauses and focus changes keep one common order. Delivering them kind by kind would
  // move "Pause" away from its place between the notes a and b. All of them come before the
  // frame's Update.
  EXPECT_EQ(receiver_->events, (Lines{"3 Note(a)", "3 Pause", "3 Note(b)", "3 Blur", "3 Resume",
                                      "3 Focus", "3 Note(c)", "3 Update"}));
  // The last pause posted was false and the last focus true, so the host ends up running and
  // focused.
  EXPECT_FALSE(Host::applicationPaused());
  EXPECT_TRUE(Host::applicationFocused());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(MessageDeliveryTest, MessagePostedByAHandlerArrivesAFrameLater) {
  activity_->PostMessage("GameMain", "Ping", "1");
  Host::Frame(0.02);
  Host::Frame(0.02);
  Host::Frame(0.02);
  // Ping arrives in frame 2 ahead of Update and its Pong in frame 3. The bare Update in frame 4
  // shows that neither is delivered again.
  EXPECT_EQ(receiver_->events,
            (Lines{"2 Ping(1)", "2 Update", "3 Pong(1)", "3 Update", "4 Update"}));
}

TEST_F(MessageDeliveryTest, UndeliverableMessagesLogOneLineNamingTargetAndMethodAndAreDropped) {
  auto hidden = SceneObject::Create("Hidden");
  // This receiver would accept "Note", so the inactive object is the only reason for the message
  // to fail.
  hidden->AddComponent<Receiver>();
  hidden->SetActive(false);
  // Three ways to fail: no object of that name, an object that is inactive, and an active object
  // whose component returns false.
  struct Case {
    const char* target;
    const char* method;
  } cases[] = {{"Nowhere", "Note"}, {"Hidden", "Note"}, {"GameMain", "NoSuchMethod"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + "." + c.method);
    // Cleared for each case, so the count of 1 belongs to this message alone.
    warnings_.clear();
    activity_->PostMessage(c.target, c.method, "x");
    Host::Frame(0.02);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(c.target), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(c.method), std::string::npos) << warnings_[0];
    Host::Frame(0.02);  // dropped, not retried
    EXPECT_EQ(warnings_.size(), 1u);
  }
  // The inactive object's receiver never saw it, and neither did GameMain's.
  for (const auto& e : receiver_->events) EXPECT_EQ(e.find("Note"), std::string::npos) << e;
}

TEST_F(MessageDeliveryTest, ScriptedReplyAnswersAndPostsFromTheCallsArguments) {
  // The function form builds the message argument from the arguments of the call, here the URL,
  // while the string form below sends the same text each time. Both name only the method, and the
  // message goes to GameMain.
  activity_->ReplyWith("DoGetRequest", ActivityValue{}, "Note",
                       [](const ActivityArgs& args) { return std::get<std::string>(args.at(0)); });
  activity_->ReplyWith("OpenLogin", ActivityValue{}, "Note", std::string("logged-in"));
  // The scripted answer is empty, which CallVoid accepts.
  Activity::CallVoid("DoGetRequest", {std::string("http://x/")});
  Activity::CallVoid("OpenLogin");
  EXPECT_TRUE(receiver_->events.empty());  // nothing before the next frame
  Host::Frame(0.02);
  // The replies arrive in the order of the calls, ahead of Update.
  EXPECT_EQ(receiver_->events, (Lines{"2 Note(http://x/)", "2 Note(logged-in)", "2 Update"}));
}

}  // namespace
}  // namespace orv::host
