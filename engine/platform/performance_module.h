#pragma once
// The engine's performance recorder. Only the memory marks are here so far: a named line with the
// used memory, written when the memory statistics switch (StatHelper's) is on. Main thread only.
#include <string>

namespace orv {

class PerformanceModule {
 public:
  static PerformanceModule& Instance();
  // "[sMemMark] <name>  <used memory> M" when the memory statistics switch is on.
  void ProccessMemMark(const std::string& name);
};

}  // namespace orv
