#include "engine/foundation/vexil_static_funciton.h"

#include <stdexcept>
#include <string>

namespace orv {

void VexilStaticFunciton::Assert(const std::shared_ptr<host::Object>& o, bool condition) {
  if (condition) return;
  std::string text = host::Alive(o) ? o->name() : "null";
  throw std::runtime_error(text + ": Assert hit in PlinthAsyncUtil package!");
}

}  // namespace orv
