local util = require("core.util")
local settings = require("config.settings")
main_result = util.add(settings.answer, 1)
