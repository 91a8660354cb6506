#include "engine/core/cookie_manager.h"
#include "host/lua/binder.h"

namespace orv {

void BindCookieManager(host::lua::Binder& b) {
  b.Class<CookieManager>("CookieManager")
      .Static<&CookieManager::sharedCookieManager>("sharedCookieManager")
      .Method<&CookieManager::CreateCookie>("CreateCookie")
      .Method<&CookieManager::WriteSingleCookie>("WriteSingleCookie")
      .Method<&CookieManager::WriteAllCookie>("WriteAllCookie")
      .Method<&CookieManager::GetCookiePath>("GetCookiePath");
}

}  // namespace orv
