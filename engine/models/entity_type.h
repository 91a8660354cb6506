#pragma once
// The kinds of things the game logic creates models for; the model cache keys its keep times on
// them and the spawns pick layers and paths by them.

namespace orv {

enum class EntityType : int {
  Invalid = -1,
  MainRole = 0,
  OtherRole = 1,
  NPC = 2,
  Monster = 3,
  AnimItem = 4,
  Item = 5,
  FX = 6,
  Weapon = 7,
  Mount = 8,
  Pet = 9,
  Wing = 10,
  Sprite = 11,
  Soldier = 12,
  SceneAnimArticle = 13,
  SceneArticle = 14,
  SceneObject = 15,
  Unknown = 16,
};

}  // namespace orv
