#pragma once
// A downloader for the resource store's queue that serves nothing by itself: it records what it is
// handed and finishes a request only when the test says so (the byte counters grow with each
// successful finish). Main thread only, like the queue's frame step.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resources/res_downloader.h"

namespace orv::test {

class HeldDownloader : public ResDownloader {
 public:
  void Start(int threadNum) override {
    ++starts;
    last_thread_num = threadNum;
    running = true;
  }
  bool HasRunningWorkers() const override { return running; }
  int StartRequestGetEx(const DownResInfo& request) override {
    requests.push_back(request);
    return next_id++;
  }
  std::optional<DownResInfo> TakeFinished() override {
    if (finished.empty()) return std::nullopt;
    DownResInfo r = std::move(finished.front());
    finished.pop_front();
    return r;
  }
  void SetThreadStartFlag(bool flag) override { running = flag; }
  void OnDestroy() override { running = false; }
  int GetDownloadSizeForSpeed() const override { return speed; }
  int GetDownloadSizeForProgress() const override { return progress; }

  // Finishes the oldest handed-over request of the path with the result.
  void Finish(const std::string& path, DownloadResult result) {
    for (auto it = requests.begin(); it != requests.end(); ++it) {
      if (it->Path != path) continue;
      DownResInfo r = *it;
      r.Result = result;
      if (result == DownloadResult::SUCCESS) progress += r.size;
      requests.erase(it);
      finished.push_back(std::move(r));
      return;
    }
    ADD_FAILURE() << "no request for " << path;
  }
  void FinishAll(DownloadResult result) {
    while (!requests.empty()) Finish(requests.front().Path, result);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> p;
    for (auto& r : requests) p.push_back(r.Path);
    return p;
  }

  std::vector<DownResInfo> requests;  // handed over, not finished yet
  std::deque<DownResInfo> finished;
  bool running = false;
  int starts = 0;
  int last_thread_num = 0;
  int next_id = 0;
  int speed = 0;
  int progress = 0;
};

}  // namespace orv::test
