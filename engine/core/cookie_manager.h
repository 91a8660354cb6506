#pragma once
// The Lua-facing door of the persisted tables: one shared instance that owns the CookieHandler
// and binds it to the Lua state that existed when the class was first used. Main thread only.

#include <memory>
#include <string>

#include "engine/core/cookie_handler.h"

struct lua_State;

namespace orv {

class CookieManager : public std::enable_shared_from_this<CookieManager> {
 public:
  CookieManager();

  // The shared instance, created (and its handler initialised on `m_state`) on first use.
  static CookieManager* sharedCookieManager();
  // The shared instance when one exists; never creates.
  static CookieManager* currentCookieManager() { return s_cookie_manager.get(); }
  // Drops the shared instance (tests; the next use makes a new one on the current `m_state`).
  static void DestroySharedCookieManager();
  // A fresh engine: drops the shared instance and forgets the state (the next Lua state is a new
  // one). Listed in the InstanceRegistry when either is first taken.
  static void Reset();

  bool CreateCookie(const std::string& cookie_name, const std::string& ext_path);
  bool WriteSingleCookie(const std::string& file_name, const std::string& table_list,
                         const std::string& ext_path);
  void WriteAllCookie(const std::string& ext_path);
  std::string GetCookiePath() const;

  CookieHandler& handler() { return *m_cookie_handler; }

  // The Lua state the next shared instance binds to (set by the Lua host's start-up, and by tests).
  static lua_State* GetState();
  static void SetState(lua_State* state) { m_state = state; }

 private:
  static inline std::shared_ptr<CookieManager> s_cookie_manager;
  static inline lua_State* m_state = nullptr;
  std::unique_ptr<CookieHandler> m_cookie_handler;
};

}  // namespace orv
