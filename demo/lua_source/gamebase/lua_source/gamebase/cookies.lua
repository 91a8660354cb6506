-- Persisted demo state: how many times the demo has started, saved to a cookie file and read back.
local log = require "core.log"
local cookies = {}

function cookies.count_run()
  local mgr = CookieManagerSpace.CookieManager.sharedCookieManager()
  mgr:CreateCookie("demo", "")           -- reads demo.cfg when an earlier run left one
  Cookies.demo = Cookies.demo or {}
  local runs = (Cookies.demo.runs or 0) + 1
  Cookies.demo.runs = runs
  Cookies.demo.last_frame = host.Time.frameCount
  mgr:WriteSingleCookie("demo", "demo", "")
  Cookies.demo = nil
  mgr:CreateCookie("demo", "")           -- read back what was written
  log.info("cookies saved and read back: runs=%d (file in %s)", Cookies.demo.runs,
           mgr:GetCookiePath())
  return Cookies.demo.runs == runs
end

return cookies
