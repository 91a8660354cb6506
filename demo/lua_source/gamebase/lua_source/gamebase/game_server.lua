-- The demo's game-server round trip: connects by name to the address the runner noted in the data
-- folder, sends a greeting when connected and logs the server's reply.
local log = require "core.log"
local game_server = { state = "idle", frames = 0 }

local GREETING, WELCOME = 1001, 1002
-- The wait for the reply ends after this many frames and seconds (frames may be stepped fast).
local GIVE_UP_FRAMES, GIVE_UP_SECONDS = 150, 3

local function read_address()
  local f = io.open(Util.GetWritablePath("demo_game_server.txt"), "r")
  if not f then return nil end
  local host, port = f:read("*l"):match("^(%S+)%s+(%d+)")
  f:close()
  return host, tonumber(port)
end

function game_server.connect()
  local host, port = read_address()
  if not host then
    log.info("game server: none for this run")
    return
  end
  local net = NetManager.GetInstance()
  net:OnInit()
  net:Start()
  game_server.id = net:ConnectAsyn(host, port, 3000)
  game_server.state = game_server.id >= 0 and "connecting" or "failed"
  log.info("game server: connecting to %s:%d (connection %d)", host, port, game_server.id)
end

-- True while a round trip is under way.
function game_server.busy()
  if game_server.state ~= "connecting" and game_server.state ~= "waiting" then return false end
  game_server.frames = game_server.frames + 1
  game_server.since = game_server.since or os.time()
  if game_server.frames > GIVE_UP_FRAMES and os.time() - game_server.since >= GIVE_UP_SECONDS then
    log.info("game server: no reply after %d frames, going on", game_server.frames)
    game_server.state = "failed"
    return false
  end
  return true
end

function game_server.on_connected(ok, handle, id)
  if not ok then
    log.info("game server: connection %d failed", id)
    game_server.state = "failed"
    return
  end
  log.info("game server: connected (connection %d), sending greeting %d", id, GREETING)
  Protocal.WriteBegin(GREETING)
  Protocal.WriteFMT("is32", 1, "hello from the demo")
  Protocal.Send(id)
  game_server.sent_at = host.Time.frameCount
  game_server.state = "waiting"
end

function game_server.on_recv(msg_type, id)
  local code, text = Protocal.ReadFMT("is32")
  local frames = host.Time.frameCount - (game_server.sent_at or 0)
  log.info("game server replied %d: code %d, \"%s\" (round trip in %d frame%s)", msg_type, code,
           text, frames, frames == 1 and "" or "s")
  if msg_type == WELCOME then game_server.state = "done" end
end

function game_server.on_disconnect(id)
  log.info("game server: connection %d closed", id)
  if game_server.state ~= "done" then game_server.state = "failed" end
end

return game_server
