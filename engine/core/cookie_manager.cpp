/*
 * Forwards cookie calls to one owned CookieHandler, which the constructor initialises on the state
 * GetState returns. The shared instance and the cached state are both static, and Reset clears
 * both, so the next sharedCookieManager call builds a new handler on the state LuaScriptMgr then
 * gives.
 */
#include "engine/core/cookie_manager.h"

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/instance_registry.h"

namespace orv {

CookieManager::CookieManager() : m_cookie_handler(std::make_unique<CookieHandler>()) {
  m_cookie_handler->Init(GetState());
}

lua_State* CookieManager::GetState() {
  // Taken from the Lua state manager when the class is first used.
  if (!m_state) {
    m_state = LuaScriptMgr::Instance().L();
    // The state can be taken while no shared instance exists, as when a script reads `m_state`, so
    // this path registers Reset itself.
    InstanceRegistry::Register(&Reset);
  }
  return m_state;
}

CookieManager* CookieManager::sharedCookieManager() {
  if (!s_cookie_manager) {
    s_cookie_manager = std::make_shared<CookieManager>();
    InstanceRegistry::Register(&Reset);
  }
  return s_cookie_manager.get();
}

void CookieManager::DestroySharedCookieManager() { s_cookie_manager.reset(); }

void CookieManager::Reset() {
  DestroySharedCookieManager();
  SetState(nullptr);
}

bool CookieManager::CreateCookie(const std::string& cookie_name, const std::string& ext_path) {
  return m_cookie_handler->CreateCookie(cookie_name, ext_path);
}

bool CookieManager::WriteSingleCookie(const std::string& file_name, const std::string& table_list,
                                      const std::string& ext_path) {
  return m_cookie_handler->WriteCookie(file_name, table_list, ext_path);
}

void CookieManager::WriteAllCookie(const std::string& ext_path) {
  m_cookie_handler->WriteCookieAll(ext_path);
}

std::string CookieManager::GetCookiePath() const { return m_cookie_handler->GetCookiePath(); }

}  // namespace orv
