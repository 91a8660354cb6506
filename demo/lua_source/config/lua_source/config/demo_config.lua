-- Settings of the demo game.
DemoConfig = {
  frames_to_play = 5,        -- game frames before the game asks to quit
  hero_speed = 2.0,          -- units per second
}
return DemoConfig
