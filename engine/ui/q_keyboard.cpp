/*
 * Hands out one shared keyboard object; the static pointer keeps it alive between calls.
 */
#include "engine/ui/q_keyboard.h"

namespace orv {

std::shared_ptr<QKeyboard> QKeyboard::Open(float, float, float, int, const std::string&,
                                           const std::string&, int, int, int) {
  if (!instance) instance = std::make_shared<QKeyboard>();
  return instance;
}

}  // namespace orv
