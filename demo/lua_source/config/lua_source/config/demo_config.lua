-- Settings of the demo game.
DemoConfig = {
  frames_to_play = 5,        -- game frames before the game asks to quit
  hero_speed = 2.0,          -- units per second
}
-- Bones per vertex by entity type, read by the model manager when the game starts.
SkinQualityConfig = { MainRole = 2, OtherRole = 1, NPC = 1, Monster = 1, Mount = 1 }
return DemoConfig
