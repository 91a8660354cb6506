-- The demo's log helper: every line through the engine's print, tagged "[demo]".
local log = {}

function log.info(fmt, ...)
  print("[demo] " .. string.format(fmt, ...))
end

return log
