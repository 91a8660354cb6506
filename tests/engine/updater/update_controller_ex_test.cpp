/*
 * Drives the update flow through its states and checks where it stands afterwards, along with the
 * error code, the log and the recorded versions. A test restarts the flow with ToShowPanel or
 * ToConfigRequest, then plays the outside world by hand: server replies go straight into
 * MobileConfigCallBack, a batch ends through batch_done, and an unzip ends through the stored hook
 * callback. Frame advances the state machine where time or a transition is needed. State is
 * carried over between the rows of a table, so rows reset what they depend on before they restart
 * the flow. The last test sends its requests over loopback HTTP instead.
 */
#include "engine/updater/update_controller_ex.h"

#include <filesystem>
#include <optional>

#include "engine/resources/sql_tools.h"
#include "engine/updater/file_extract_state.h"
#include "engine/updater/first_time_game_state.h"
#include "engine/updater/update_finish_state.h"
#include "tests/engine/updater/update_flow_fixture.h"

namespace orv {
namespace {

using test::Logs;
using test::UpdateFlowTest;
namespace fs = std::filesystem;

// Before Init there is no state machine: a frame makes none, enters no state and is no error.
TEST(UpdateControllerExBasics, NotErrorBeforeInit) {
  // The controller is a singleton, so one left by an earlier test could already own a machine.
  // Destroying it here gives an instance on which Init has not run, and the second call at the end
  // keeps this one from reaching later tests.
  UpdateControllerEx::DestroyInstance();
  UpdateControllerEx& c = UpdateControllerEx::Instance();
  EXPECT_FALSE(c.IsUpdateError());
  c.Update(1);
  c.Update(1);
  EXPECT_EQ(c.machine(), nullptr);
  EXPECT_FALSE(c.IsUpdateError());
  UpdateControllerEx::DestroyInstance();
}

TEST_F(UpdateFlowTest, InitBuildsSevenStatesInOrder) {
  // The position in this array is the expected state id, so "ShowLoadingPanel" is 0 and
  // "UpdateError" is 6.
  const char* names[] = {"ShowLoadingPanel", "FirstTimeGame", "ConfigRequest", "FileDownload",
                         "FileExtract",      "UpdateFinish",  "UpdateError"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(C().machine()->GetStateIdFromName(names[i]), i);
    // UpdateError is the one state that may be entered while it is current, so that a second error
    // can replace the first one's text. ErrorTipFormat relies on this.
    EXPECT_EQ(C().machine()->FindState(uint16_t(i))->IsStateReEnter(), i == 6);
  }
  EXPECT_FALSE(C().IsUpdateError());
}

TEST_F(UpdateFlowTest, FirstRunRecordsPackagedVersions) {
  Logs logs;
  ToConfigRequest();
  // A first run copies the packaged version 100 to the origin, global and temp versions and the
  // packaged level 20 to the origin and local levels. With temp equal to local, a later update
  // takes the ordinary path of DoUpdateStaffTable.
  EXPECT_EQ(R().GetOriginVersion(), 100);
  EXPECT_EQ(R().GetGlobalVersion(), 100);
  EXPECT_EQ(ClientInfo::localResVersion(), 100);  // the same value, kept by the store
  EXPECT_EQ(R().GetTempVersion(), 100);
  EXPECT_EQ(R().GetOriginLevel(), 20);
  EXPECT_EQ(R().GetLocalLevel(), 20);
  EXPECT_EQ(R().getInstallNumber(), 0);
  // The first-run mark is used up by passing through FirstTimeGame, so the next start compares
  // versions instead of recording them afresh.
  EXPECT_FALSE(R().CheckFirstEnterGame());
  EXPECT_TRUE(logs.Has("First Time Enter Game. origin_version[100] origin_level[20]"));
  EXPECT_TRUE(logs.Has("the user installed number is 0"));
}

TEST_F(UpdateFlowTest, ReInstallBumpsInstallNumberAndForgetsTempVersion) {
  ToConfigRequest();
  // Same package again: nothing recorded, logged number 0 even with a higher recorded number.
  R().SetInstallNumber(3);
  {
    Logs logs;
    ToConfigRequest();
    EXPECT_TRUE(logs.Has("the user installed number is 0"));
    EXPECT_EQ(R().GetTempVersion(), 100);
  }
  Package("version/version.txt", "120");
  Package("version/level.txt", "40");
  Logs logs;
  ToConfigRequest();
  // The recorded number 3 goes up by one to 4. The restart with an unchanged package did not touch
  // it, even though it logged 0.
  EXPECT_EQ(R().getInstallNumber(), 4);
  // The temp version tells how far an update of the old package had come. A changed package drops
  // it to -1, where a first run would set it to the packaged version.
  EXPECT_EQ(R().GetTempVersion(), -1);
  EXPECT_EQ(R().GetOriginVersion(), 120);
  EXPECT_EQ(R().GetGlobalVersion(), 120);
  EXPECT_EQ(R().GetLocalLevel(), 40);
  EXPECT_TRUE(
      logs.Has("Re Install detected, change request version from 100 to 120 and level "
               "from 20 to 40"));
  EXPECT_TRUE(logs.Has("the user installed number is 4"));
}

// A broken packaged version file used to leave the flow in FirstTimeGame for good.
TEST_F(UpdateFlowTest, MalformedPackagedVersionGivesCode50) {
  // Three ways to fail: no digits, a character after the digits, and a value above the 32-bit
  // limit of 2147483647. One frame is enough to pass through FirstTimeGame and land in the error
  // state.
  for (const char* text : {"", "12x", " 99999999999 "}) {
    SCOPED_TRACE(text);
    Package("version/version.txt", text);
    C().ToShowPanel();
    Frame();
    EXPECT_EQ(State(), "UpdateError");
    EXPECT_EQ(ErrorCode(), LoadingError::LS_PLATFORM_ERROR);
  }
  // White space around the number is accepted, so the long number above fails because of its range
  // and not because of its spaces.
  Package("version/version.txt", " 7\n");
  EXPECT_EQ(FirstTimeGameState::ReadPackagedNumber("version/version.txt"), 7);
}

TEST_F(UpdateFlowTest, EntryChecksNetworkAndStorage) {
  UpdateControllerEx::hooks.InternetReachability = [] { return 0; };
  C().ToShowPanel();
  Frame();
  EXPECT_EQ(ErrorCode(), LoadingError::LS_NO_INTERNET_ERROR);
  // The network hook is cleared before the second half, so that the storage answer alone decides
  // which error comes.
  UpdateControllerEx::hooks.InternetReachability = nullptr;
  activity->Answer("checkSDCardUsable", false);
  C().ToShowPanel();
  Frame();
  EXPECT_EQ(ErrorCode(), LoadingError::LS_SD_CARD_UNMOUNT);
}

TEST_F(UpdateFlowTest, RequestUrlEncodesQueryValues) {
  // The value holds the characters that would split a query: left raw, "&" would start a new
  // parameter and "=" would end its name. A space has to become %20, and a plus sign %2B, since a
  // raw plus is often read as a space.
  ClientInfo::DitchName = "a b&c=d";
  ClientInfo::AppVersion = "1.0+x";
  std::string url = ConfigRequestState::BuildRequestUrl("http://h/c");
  EXPECT_NE(url.find("?ditch_name=a%20b%26c%3Dd&os_type=android&local_res_version="),
            std::string::npos)
      << url;
  EXPECT_NE(url.find("&channel_id=ch%201&app_version=1.0%2Bx"), std::string::npos) << url;
}

// Replies of a row go one after another into the same request state. A single 404 is tolerated and
// a second one ends the flow, while status 1 or 2 inside a readable reply ends it at once. A 500,
// even with a good body, and a body that cannot be used leave the state waiting for a further
// reply.
TEST_F(UpdateFlowTest, ReplyStatusTable) {
  struct Case {
    std::vector<std::pair<int, std::string>> replies;
    std::string state;
    // Compared in the UpdateError rows alone, so the other rows leave it at its default.
    LoadingError code;
  };
  // Remote version 100 equals the local one, so an accepted reply has nothing to download and
  // leads straight to UpdateFinish.
  std::string ok = Reply(Json(0), Lua(100));
  const Case cases[] = {
      {{{404, ""}}, "ConfigRequest", {}},
      {{{404, ""}, {200, ok}}, "UpdateFinish", {}},
      {{{404, ""}, {404, ""}}, "UpdateError", LoadingError::LS_CONFIG_FILE_ERROR},
      {{{200, Reply(Json(1), Lua(100))}}, "UpdateError", LoadingError::LS_CONFIG_FILE_ERROR},
      {{{200, Reply(Json(2), Lua(100))}}, "UpdateError", LoadingError::LS_CONFIG_DIFF_FILE_ERROR},
      {{{500, ok}}, "ConfigRequest", {}},
      {{{200, ""}}, "ConfigRequest", {}},
      {{{200, "no markers"}}, "ConfigRequest", {}},
      {{{200, Reply("{\"status\":0}", Lua(100))}}, "ConfigRequest", {}},
      // Downloaded code that reaches outside its table fails like a parse error.
      {{{200, Reply(Json(0), "os.exit(1)")}}, "ConfigRequest", {}},
      {{{200, Reply(Json(0), "MobileTable.remote_version = require('x')")}}, "ConfigRequest", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state + " after " + std::to_string(c.replies.size()) + " replies, first " +
                 std::to_string(c.replies[0].first));
    // Entering the state again also clears its count of 404 replies. The first row leaves one
    // behind; if it still counted, the 404 of the second row would be the second one and end in
    // UpdateError before the good reply came.
    ToConfigRequest();
    for (const auto& [status, body] : c.replies)
      Config().MobileConfigCallBack(Result(status, body));
    EXPECT_EQ(State(), c.state);
    if (c.state == "UpdateError") {
      EXPECT_EQ(ErrorCode(), c.code);
    }
  }
}

// A late status 1 from the backup address used to abort an update that was already downloading.
TEST_F(UpdateFlowTest, RepliesAfterAcceptanceAreIgnored) {
  ToConfigRequest();
  Logs logs;
  Config().MobileConfigCallBack(Result(
      200,
      Reply(Json(0, R"({"/a.bin":{"priority":0,"md5":"x","version":101,"size":5}})"), Lua(101))));
  ASSERT_EQ(State(), "FileDownload");
  // The callback is called on the request state although the machine has already left it, just as
  // a slow answer would arrive. Its status 1 would be an error for a request still waiting.
  Config().MobileConfigCallBack(Result(200, Reply(Json(1), Lua(101))));
  EXPECT_EQ(State(), "FileDownload");
  EXPECT_TRUE(logs.Has("mobile config already success, ignore the second config"));
}

TEST_F(UpdateFlowTest, AcceptedReplyFillsClientInfo) {
  ToConfigRequest();
  // The version comes as a Lua string and must still compare as the number 100. As that equals the
  // local version, no download follows.
  Config().MobileConfigCallBack(
      Result(200, Reply(Json(0),
                        "MobileTable.remote_version = '100' MobileTable.res_root_bak = 'b' "
                        "MobileTable.android_update_url = 'u' MobileTable.open_dllupdate = 1 "
                        "MobileTable.force_update = 0")));
  EXPECT_EQ(ClientInfo::remoteResVersion, 100);
  EXPECT_EQ(ClientInfo::resRootBak, "b");
  EXPECT_EQ(ClientInfo::forceUpdateUrl, "u");
  EXPECT_TRUE(ClientInfo::IsOpenDllUpdate);
  EXPECT_EQ(State(), "UpdateFinish");
  // UpdateFinish sets the bar's target to full on entry; the bar itself still needs frames to get
  // there, which FinishWaitsForBarThenCommitsAndReloadsOnce covers.
  EXPECT_FLOAT_EQ(panel->m_TotalProcess, 1.0f);
}

TEST_F(UpdateFlowTest, ForcedClientUpdateStopsInConfigRequest) {
  ToConfigRequest();
  Config().MobileConfigCallBack(
      Result(200, Reply(Json(0), "MobileTable.remote_version = 101 MobileTable.force_update = 2")));
  // The reply is accepted and marked as answered, but the machine stays put: the host's alert
  // takes the place of the resource download, although version 101 is newer than the local 100.
  EXPECT_EQ(State(), "ConfigRequest");
  EXPECT_EQ(activity->CountOf("popUpdateAlertView"), 1);
  EXPECT_TRUE(Config()._bConfigResponsed);
}

constexpr const char* kOneFile = R"({"/a.bin":{"priority":0,"md5":"x","version":101,"size":5}})";

// The temp version chooses the path. Equal to the local 100 it means a fresh update from the
// server's list; equal to the remote 101 it means an interrupted one, resumed from the pending
// list if that can be read; a third value such as 55 means the files on disk must be checked
// first. Without a usable pending list the resume falls back to the server's list.
TEST_F(UpdateFlowTest, DoUpdateStaffTable) {
  struct Case {
    const char* name;
    int temp;             // local is 100 (packaged), remote 101
    const char* pending;  // nullptr: no pending list file
    int zip;
    const char* expect_log;
    std::vector<std::string> expect_paths;  // of the batch, before the two version lists
    bool a_recorded = false;                // /a.bin has its row at 101 (it arrived)
  };
  const std::string pending_ok =
      R"({"list":{"/p.bin":{"priority":0,"md5":"p","version":101,"size":7}},"size":7,"file_type":0})";
  const Case cases[] = {
      {"ordinary", 100, nullptr, 0, "[keypath] update with diff_file_list", {"/a.bin"}},
      // The pending list no longer names /a.bin: its row is there, or it is fetched again.
      {"resume with pending",
       101,
       pending_ok.c_str(),
       0,
       "update with tmp_download.json",
       {"/p.bin"},
       true},
      {"resume with pending, a dropped file without its row",
       101,
       pending_ok.c_str(),
       0,
       "update with tmp_download.json",
       {"/p.bin", "/a.bin"}},
      {"resume with broken pending", 101, "{broken", 0, "tmp_download.json is broken", {"/a.bin"}},
      {"resume without pending", 101, nullptr, 0, "Can't find tmp_download.json", {"/a.bin"}},
      {"temp differs from both", 55, nullptr, 0, "resource check diff_file_list", {"/a.bin"}},
      {"zip mode", 100, nullptr, 1, "update with diff_file_list", {"/a.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // A pending list from the previous row would turn "resume without pending" into a resume with
    // one. The error_code overload keeps a missing file from throwing.
    fs::remove(Util::GetWritablePath("pack/rawpack/tmp_download.json"), ec);
    if (c.pending) Writable("pack/rawpack/tmp_download.json", c.pending);
    if (c.a_recorded) {
      // Version 101 and md5 "x" match the server's entry in kOneFile, so the file counts as
      // arrived and stays out of the batch. The other branch removes the row again, because the
      // database outlives a pass of this loop.
      ASSERT_TRUE(R().UpdateRes("/a.bin", 101, "x"));
    } else {
      SQLTools::DeleteRes(R().info_db(), "/a.bin");
    }
    batches.clear();
    batch_types.clear();
    ToConfigRequest();
    // Set after the first states have run, since a first run records the temp version itself and
    // would overwrite this value.
    R().SetTempVersion(c.temp);
    Logs logs;
    Config().MobileConfigCallBack(Result(200, Reply(Json(0, kOneFile, c.zip), Lua(101))));
    for (int i = 0; i < 5 && batches.empty(); ++i) Frame();  // the resource check routine
    EXPECT_TRUE(logs.Has(c.expect_log));
    // Stops the test here when no batch was started, before batches[0] is read. It also catches a
    // second batch started for the same reply.
    ASSERT_EQ(batches.size(), 1u);
    std::vector<std::string> expect = c.expect_paths;
    expect.push_back("/version/remote/android_remote_file.json");
    expect.push_back("/version/remote/android_remain_file.json");
    // The comparison includes the order: pending files first, then files fetched again, then the
    // two version lists.
    EXPECT_EQ(batches[0]->Paths(), expect);
    EXPECT_EQ(batch_types[0], c.zip ? FileType::ZipFile : FileType::NormalFile);
    EXPECT_TRUE(C().bHasUpdate);
  }
}

TEST_F(UpdateFlowTest, VersionListsKeepAnEntryAlreadyListed) {
  ToConfigRequest();
  Config().MobileConfigCallBack(Result(
      200, Reply(Json(0, R"({"/version/remote/android_remote_file.json":{"priority":0,"md5":"own",
                 "version":101,"size":9}})"),
                 Lua(101))));
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0]->Find("/version/remote/android_remote_file.json")->md5, "own");
  // The listed entry says 9 bytes, yet the total is 50: the sum for the listed files is taken from
  // the reply, and just the version list that had to be added, android_remain_file.json, counts on
  // top.
  EXPECT_EQ(batches[0]->size, 0 + 50);  // the listed entry's size is not added again
}

TEST_F(UpdateFlowTest, FreeSpaceBelowSizeGives61AndEqualPasses) {
  // One byte too few and exactly enough: the check fails on less than the needed size, so equal
  // space passes.
  for (int64_t space : {int64_t{154}, int64_t{155}}) {
    SCOPED_TRACE(space);
    activity->Answer("getSDCardAvailaleSize", space);
    ToConfigRequest();
    // 5 (file) + 100 + 50 (the two version lists) = 155 bytes.
    Config().MobileConfigCallBack(Result(
        200, Reply(R"({"status":0,"zip_mode":0,"diff_file_list":{"list":)" + std::string(kOneFile) +
                       R"(,"size":5},"remote_file_size":100,"remain_file_size":50})",
                   Lua(101))));
    if (space < 155) {
      EXPECT_EQ(ErrorCode(), LoadingError::LS_SPACE_NOT_ENOUGH);
    } else {
      EXPECT_EQ(State(), "FileDownload");
    }
  }
}

TEST_F(UpdateFlowTest, MobileDataQuestion) {
  activity->Answer("isWifiConnected", false);
  activity->Answer("is4GConnected", true);
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    ToConfigRequest();
    Config().MobileConfigCallBack(Result(200, Reply(Json(0, kOneFile), Lua(101))));
    // The reply is accepted, but the move to FileDownload waits for the answer to the question.
    EXPECT_EQ(State(), "ConfigRequest");
    EXPECT_TRUE(panel->IsQuestionShown());
    // The batch is a handful of bytes, so its size in megabytes rounds to 0.00 at two decimals.
    EXPECT_NE(panel->QuestionText().find("0.00MB)"), std::string::npos) << panel->QuestionText();
    // Closing the dialog counts as a no and ends in the same cancel error as a refusal.
    panel->ClickQuestionButton(yes ? "_rightButton" : "close_button");
    EXPECT_FALSE(panel->IsQuestionShown());
    if (yes) {
      EXPECT_EQ(State(), "FileDownload");
    } else {
      EXPECT_EQ(ErrorCode(), LoadingError::LS_USER_CANCEL_UPDATE);
    }
    // A second click answers nothing.
    panel->ClickQuestionButton("_leftButton");
    EXPECT_EQ(State(), yes ? "FileDownload" : "UpdateError");
  }
}

// Without a loading panel "ShowLoadingPanel" waited for ever while "UpdateFinish" went on; on
// mobile data nobody was asked. The flow goes on (logged) and the host's dialog asks; a host that
// cannot ask counts as a no.
TEST_F(UpdateFlowTest, WithoutAPanelTheFlowGoesOnAndTheHostAsks) {
  panel->OnClose();
  panel.reset();
  // The panel must be gone before the flow starts; with one still registered, the question would
  // go to it and not to the host.
  ASSERT_EQ(UILoadPanel::Instance(), nullptr);
  activity->Answer("isWifiConnected", false);
  activity->Answer("is4GConnected", true);
  struct Case {
    const char* name;
    std::optional<bool> answer;  // none: the host has no such dialog
    const char* state;
  } cases[] = {{"yes", true, "FileDownload"},
               {"no", false, "UpdateError"},
               {"cannot ask", std::nullopt, "UpdateError"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer) {
      activity->Answer("popConfirmAlertView", *c.answer);
    } else {
      // Makes the host call fail, which differs from answering false. Both have to end as a
      // cancel, so that mobile data is not used without consent.
      activity->Fail("popConfirmAlertView", "no dialog");
    }
    Logs logs;
    ToConfigRequest();
    EXPECT_TRUE(logs.Has("[keypath] ShowLoadingPanel goes on without a loading panel"));
    Config().MobileConfigCallBack(Result(200, Reply(Json(0, kOneFile), Lua(101))));
    EXPECT_EQ(State(), c.state);
    // The test for an empty optional comes first, because the second half dereferences it.
    if (!c.answer || !*c.answer) {
      EXPECT_EQ(ErrorCode(), LoadingError::LS_USER_CANCEL_UPDATE);
    }
  }
}

TEST_F(UpdateFlowTest, DownloadTexts) {
  FileDownloadState& d = C().file_download();
  // The list is empty, so no running download changes the numbers. ProgressText is then called
  // directly with the amount done, the total and the speed.
  C().ToFileDownload(std::make_shared<DiffFileList>(), FileType::NormalFile);
  // Size mode, default texts.
  EXPECT_EQ(d.ProgressText(12, 48, 256), "正在下载最新文件已下载12M/48M, 下载速度:256KB/s");
  EXPECT_EQ(d.ProgressText(1.25f, 2.75f, 0.25f),
            "正在下载最新文件已下载1.2M/2.8M, 下载速度:0.2KB/s");  // halves to even
  // Downloading fills the bar from 0.1 upward: 12 of 48 is 0.25, and 0.1 + 0.9 * 0.25 = 0.325. The
  // part below 0.1 belongs to the config request, as NoAnswerTimeline shows.
  EXPECT_FLOAT_EQ(FileDownloadState::ProgressTarget(12, 48), 0.325f);
  // A total of 0 shows no progress instead of dividing by it.
  EXPECT_FLOAT_EQ(FileDownloadState::ProgressTarget(0, 0), 0.1f);
  // Switches the text from sizes and speed to a share of a hundred: 12 of 48 gives 25. A total of
  // 0 gives 0 here as well, without a division.
  d.enable_bfb = "1";
  EXPECT_EQ(d.ProgressText(12, 48, 256),
            "<color=#FFFFFFFF>正在下载最新文件已下载<color=#FFED00FF>25M/</color></color>");
  EXPECT_EQ(d.ProgressText(0, 48, 0),
            "<color=#FFFFFFFF>正在下载最新文件已下载<color=#FFED00FF>0M/</color></color>");
  EXPECT_EQ(d.ProgressText(0, 0, 0),
            "<color=#FFFFFFFF>正在下载最新文件已下载<color=#FFED00FF>0M/</color></color>");
}

TEST_F(UpdateFlowTest, DownloadResultToCodeTable) {
  struct Case {
    DownloadResult result;
    const char* channel;
    FileType type;
    std::string state;
    LoadingError code;
  };
  // A finished batch goes on by its file type, zip files through extraction first. An md5 mismatch
  // has its own code except on channel "88", where it is reported as a server being updated.
  // UNHANDLE neither ends the download nor raises an error.
  const Case cases[] = {
      {DownloadResult::SUCCESS, "demo", FileType::NormalFile, "UpdateFinish", {}},
      {DownloadResult::SUCCESS, "demo", FileType::ZipFile, "FileExtract", {}},
      {DownloadResult::FAILED, "demo", FileType::NormalFile, "UpdateError",
       LoadingError::LS_FILE_DOWNLOAD_ERROR},
      {DownloadResult::TIME_OUT, "demo", FileType::NormalFile, "UpdateError",
       LoadingError::LS_TIMEOUT},
      {DownloadResult::MD5_NOT_MATCH, "demo", FileType::NormalFile, "UpdateError",
       LoadingError::LS_MD5_NOT_MATCH},
      {DownloadResult::MD5_NOT_MATCH, "88", FileType::NormalFile, "UpdateError",
       LoadingError::LS_SERVER_IS_UPDATING},
      {DownloadResult::UNHANDLE, "demo", FileType::NormalFile, "FileDownload", {}},
  };
  // The list needs an entry, because an empty one would finish at once and leave no batch for
  // batch_done to end.
  auto one = std::make_shared<DiffFileList>();
  one->Add("/a.bin", DataInfo{0, "x", 1, 5});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state + c.channel);
    ClientInfo::DitchName = c.channel;
    C().ToShowPanel();
    // A fresh copy of the list for each row, so that changes made to it during one download cannot
    // reach the next.
    C().ToFileDownload(std::make_shared<DiffFileList>(*one), c.type);
    ASSERT_EQ(State(), "FileDownload");
    batch_done(c.result, {});
    EXPECT_EQ(State(), c.state);
    if (c.state == "UpdateError") {
      EXPECT_EQ(ErrorCode(), c.code);
    }
  }
  // A late failure of an ended batch does not move the flow.
  C().ToShowPanel();
  C().ToFileDownload(std::make_shared<DiffFileList>(*one), FileType::NormalFile);
  // A copy of the callback stays tied to the ended batch, even if batch_done is assigned again.
  auto late = batch_done;
  batch_done(DownloadResult::SUCCESS, {});
  ASSERT_EQ(State(), "UpdateFinish");
  late(DownloadResult::FAILED, {});
  EXPECT_EQ(State(), "UpdateFinish");
}

TEST_F(UpdateFlowTest, EmptyListFinishesInTheSameFrame) {
  C().ToShowPanel();
  C().ToFileDownload(std::make_shared<DiffFileList>(), FileType::NormalFile);
  // Neither a frame nor batch_done is needed: with nothing to fetch, the state moves on from its
  // own entry. Waiting for a batch to report would leave the flow stuck.
  EXPECT_EQ(State(), "UpdateFinish");
}

TEST_F(UpdateFlowTest, ExtractionOnceThenFinishOrError) {
  int unzips = 0;
  std::function<void(bool)> done;
  // The hook keeps the callback instead of calling it, so extraction stays pending until the test
  // ends it.
  UpdateControllerEx::hooks.UnzipFile = [&](std::vector<std::string> files,
                                            std::function<void(bool)> cb) {
    ++unzips;
    EXPECT_EQ(files, (std::vector<std::string>{"/z1.zip"}));
    done = std::move(cb);
  };
  // Set once before the loop: the list has to survive the restart, since the second round expects
  // the same files.
  C().SetZipFileList({"/z1.zip"});
  for (bool ok : {false, true}) {
    C().ToShowPanel();
    C().ToFileExtract();
    Frame();
    Frame();
    // Two frames pass while the unzip is pending and must not start another, so the total is 1 in
    // the failed round and 2 in the successful one.
    EXPECT_EQ(unzips, ok ? 2 : 1);
    done(ok);
    EXPECT_EQ(State(), ok ? "UpdateFinish" : "UpdateError");
    if (!ok) {
      EXPECT_EQ(ErrorCode(), LoadingError::LS_EXTRACT_ERROR);
    }
  }
}

TEST_F(UpdateFlowTest, ErrorTipFormat) {
  // The tip is the message, three spaces, then a label with the code in brackets. A cancel by the
  // user shows its message alone.
  EXPECT_EQ(UpdateErrorState::ErrorTip(LoadingError::LS_FILE_DOWNLOAD_ERROR),
            "文件下载失败   错误码(22)");
  EXPECT_EQ(UpdateErrorState::ErrorTip(LoadingError::LS_USER_CANCEL_UPDATE), "您取消了更新");
  std::string err;
  // Texts from the Lua table replace the built-in ones key by key. The timeout has no entry here,
  // so below it keeps its built-in message but uses the new label "code".
  ASSERT_TRUE(LuaScriptMgr::Instance().state().DoBuffer(
      "LoadingModule = { error_code = 'code', file_md5_not_match = 'bad md5' }", "t", &err));
  C().ToUpdateError(LoadingError::LS_MD5_NOT_MATCH);
  EXPECT_EQ(panel->TipsText(), "bad md5   code(31)");
  // Re-enterable: a later error replaces the text.
  C().ToUpdateError(LoadingError::LS_TIMEOUT);
  EXPECT_EQ(panel->TipsText(), "文件下载超时   code(30)");
  // Still 15 after two entries, so entering the state again does not add its messages a second
  // time.
  EXPECT_EQ(C().update_error().mErrorList.size(), 15u);
}

// With the module update on, a source file is moved over the target and the status file says
// "Replace". Otherwise the source stays where it is, and an existing target alone gives "Update".
// With neither case the status file is not written, so its absence is checked too.
TEST_F(UpdateFlowTest, CodeModuleMoveTable) {
  struct Case {
    bool dll_update, source, target;
    const char* status;  // nullptr: no file written
    bool source_after, target_after;
  };
  const Case cases[] = {
      {true, true, false, "Replace\": true", false, true},
      {true, true, true, "Replace\": true", false, true},
      {false, true, true, "\"Update\": true", true, true},
      {false, false, true, "\"Update\": true", false, true},
      {true, false, false, nullptr, false, false},
      {false, true, false, nullptr, true, false},
  };
  const std::string src = Util::GetWritablePath("misc/android/orv.bytes");
  const std::string dst = Util::GetWritablePath("misc/android/orv.bytes.new");
  const std::string status = Util::GetWritablePath("dll_status.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dll_update) + std::to_string(c.source) +
                 std::to_string(c.target));
    std::error_code ec;
    // The three files carry over from row to row, and a leftover status file would make the rows
    // that expect none fail.
    fs::remove(src, ec);
    fs::remove(dst, ec);
    fs::remove(status, ec);
    if (c.source) Writable("misc/android/orv.bytes", "new module");
    if (c.target) Writable("misc/android/orv.bytes.new", "old module");
    ClientInfo::IsOpenDllUpdate = c.dll_update;
    UpdateFinishState::MoveCodeModule();
    EXPECT_EQ(fs::exists(src), c.source_after);
    EXPECT_EQ(fs::exists(dst), c.target_after);
    if (c.status) {
      EXPECT_NE(FileHelperEx::ReadAllText("dll_status.txt").find(c.status), std::string::npos)
          << FileHelperEx::ReadAllText("dll_status.txt");
    } else {
      EXPECT_FALSE(fs::exists(status));
    }
    if (c.dll_update && c.source) {
      // The file's existence proves nothing when a target was there before; the content shows that
      // the new module replaced "old module".
      EXPECT_EQ(FileHelperEx::ReadAllText("misc/android/orv.bytes.new"), "new module");
    }
  }
}

TEST_F(UpdateFlowTest, FinishWaitsForBarThenCommitsAndReloadsOnce) {
  ToConfigRequest();
  // The remote version 101 is above the local 100, so the flow passes through FileDownload even
  // though the reply names no changed file.
  Config().MobileConfigCallBack(Result(200, Reply(Json(0), Lua(101))));
  ASSERT_EQ(State(), "FileDownload");
  batch_done(DownloadResult::SUCCESS, {});
  ASSERT_EQ(State(), "UpdateFinish");
  // The batch is done, but the reload waits until the bar has filled. The loop below allows up to
  // 200 * 0.05 = 10 seconds for that and ends early on the reload.
  EXPECT_EQ(reloads, 0);
  for (int i = 0; i < 200 && reloads == 0; ++i) Frame(0.05f);
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(C().isUpdateFinish);
  EXPECT_EQ(R().GetGlobalVersion(), 101);
  // UpdateFinish remains current after the reload, so further frames must not trigger it again.
  for (int i = 0; i < 10; ++i) Frame(0.05f);
  EXPECT_EQ(reloads, 1);
  // A restart on the same open panel runs again to its end.
  ClientInfo::bSkipUpdate = true;
  C().ToShowPanel();
  // The finished flag and the bar's end mark must both be cleared by the restart; a bar still
  // counted as full would let the second run finish without waiting.
  EXPECT_FALSE(C().isUpdateFinish);
  EXPECT_FALSE(panel->GetIsProcessEnd());
  Frame();
  Config().MobileConfigCallBack(Result(200, Reply(Json(0), Lua(102))));
  // Version 102 would normally need a download. With bSkipUpdate set, the accepted reply goes
  // directly to the finish state.
  ASSERT_EQ(State(), "UpdateFinish");
  for (int i = 0; i < 200 && reloads == 1; ++i) Frame(0.05f);
  EXPECT_EQ(reloads, 2);
  EXPECT_EQ(R().GetGlobalVersion(), 101);  // skip update commits nothing
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using test::Logs;
using test::UpdateFlowTest;

// The server never answers: main requests at 0, 15, 30 and 45 s, the backup one at 1 s, code 20
// at 60 s; the bar target climbs from 0.05 toward 0.10 and drops back after each repeat.
TEST_F(UpdateFlowTest, NoAnswerTimeline) {
  Logs logs;
  ToConfigRequest();
  // The question mark belongs to the search text: without it, "none" would also match the backup
  // address "none2" and the main count would be too high.
  const std::string main_url = "StartMobileConfigReqGet:url http://127.0.0.1:1/none?";
  const std::string backup_url = "StartMobileConfigReqGet:url http://127.0.0.1:1/none2?";
  EXPECT_EQ(logs.Count(main_url), 1);
  struct Mark {
    float t;
    int main, backup;
  };
  // Frames of 0.125 s (exact in binary, so the sums do not drift).
  const Mark marks[] = {{0.875f, 1, 0}, {1.125f, 1, 1},  {15.0f, 1, 1},  {15.125f, 2, 1},
                        {30.25f, 3, 1}, {45.375f, 4, 1}, {60.375f, 4, 1}};
  float t = 0;
  float max_target = 0;
  for (const auto& m : marks) {
    while (t < m.t) {
      Frame(0.125f);
      t += 0.125f;
      // Taken after each frame, because the target drops back with a repeat and its value at the
      // marks would miss the peak.
      max_target = std::max(max_target, panel->m_TotalProcess);
    }
    SCOPED_TRACE(m.t);
    EXPECT_EQ(logs.Count(main_url), m.main);
    EXPECT_EQ(logs.Count(backup_url), m.backup);
    EXPECT_EQ(State(), "ConfigRequest");
  }
  // The wait may come close to 0.1 but not pass it, since the download's share of the bar begins
  // there. The small margin allows for float rounding.
  EXPECT_LE(max_target, 0.1f + 1e-6f);
  EXPECT_GE(max_target, 0.09f);
  Frame(0.125f);
  EXPECT_EQ(State(), "UpdateError");
  EXPECT_EQ(ErrorCode(), LoadingError::LS_CONFIG_FILE_ERROR);
}

}  // namespace
}  // namespace orv

#include "tests/support/http_server.h"

namespace orv {
namespace {

// Needs no members: it is there to run the routines that HttpAccessor starts.
struct DriverComponent : host::Component {};

// Over loopback: the first request gets 404 on all three attempts, the repeat at 15 s is served.
TEST_F(UpdateFlowTest, NotFoundOnceThenServedOverLoopback) {
  test::HttpServer server;
  std::vector<test::Scenario> config(3, test::Scenario{.status = 404});
  config.push_back({.status = 200, .body = Reply(Json(0), Lua(100))});
  server.Route("/config", config);
  // The backup address answers 500, which leaves the flow waiting. A 404 from it would be the
  // second one and end the flow before the repeat.
  server.Route("/bak", test::Scenario{.status = 500});
  auto driver = host::SceneObject::Create("Driver");
  auto comp = driver->AddComponent<DriverComponent>();
  HttpAccessor::StartYieldletFunc = [comp](host::Routine r) {
    return comp->StartRoutine(std::move(r));
  };
  ClientInfo::ConfigUrl = server.Url("/config");
  ClientInfo::ConfigUrl2 = server.Url("/bak");
  Logs logs;
  C().ToShowPanel();
  // The limit of 4000 frames, or 200 s of frame time, ends a flow that hangs. Stopping on
  // UpdateError too lets a failure show at once.
  for (int i = 0; i < 4000 && State() != "UpdateFinish" && State() != "UpdateError"; ++i) {
    // Frame time is made up while the sockets need real time, so the loop pauses here for network
    // activity before it moves the clock on.
    host::http::PolledRequest::WaitForActivity(5);
    Frame(0.05f);
  }
  EXPECT_EQ(State(), "UpdateFinish");
  // The three failed attempts belong to one request and reach the callback as a single 404, which
  // is still tolerated. The server sees them separately: 3 attempts and 1 repeat make 4.
  EXPECT_EQ(logs.Count("MobileConfigCallBack nCode: 404"), 1);
  EXPECT_EQ(server.Requests("/config").size(), 4u);
  EXPECT_NE(server.Requests("/config")[0].Query().find("local_res_version=100&level="),
            std::string::npos);
}

}  // namespace
}  // namespace orv
