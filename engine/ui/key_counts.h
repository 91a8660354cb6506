#pragma once
// Reference counts by name, as the interface's resource registries keep them: counting up creates
// a missing count at 0 first, counting down touches only a count that exists, and an entry can be
// made at 0 without counting. Nothing happens when a count reaches 0; the owner's unloading pass
// decides. Main thread only.

#include <map>
#include <string>

namespace orv {

class KeyCounts {
 public:
  void Up(const std::string& key) { ++counts_[key]; }
  void Down(const std::string& key) {
    if (auto it = counts_.find(key); it != counts_.end()) --it->second;
  }
  // An entry at 0 unless one exists.
  void Ensure(const std::string& key) { counts_.try_emplace(key, 0); }
  void Erase(const std::string& key) { counts_.erase(key); }
  // -1 when there is no entry.
  int Get(const std::string& key) const {
    auto it = counts_.find(key);
    return it == counts_.end() ? -1 : it->second;
  }
  // No entry, or an entry at 0.
  bool Idle(const std::string& key) const {
    auto it = counts_.find(key);
    return it == counts_.end() || it->second == 0;
  }
  const std::map<std::string, int>& entries() const { return counts_; }

 private:
  std::map<std::string, int> counts_;
};

}  // namespace orv
