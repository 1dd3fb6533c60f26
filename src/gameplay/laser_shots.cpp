/*
 * The three laser records are scanned in array order rather than linked; bit 0 of `active` marks a
 * shot in flight, and a FreeStack hands out the free slots. FireLaser takes a slot, plays the shot
 * sound and heats the gun. UpdateLasers moves each shot up by 6 pixels and ends it at the top edge
 * or on its first hit.
 */
#include "gameplay/laser_shots.h"

#include "audio/sound_effects.h"
#include "display/sprite_wrappers.h"
#include "gameplay/actor_pool.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/player_ship.h"

LaserShot LaserShots[kLaserCount];
FreeStack<kLaserCount> laserStack;

Status LasersInit() {
  ResetLasers();
  return S_OK;
}

void LasersShutdown() {}

void ResetLasers() {
  for (uint32_t i = 0; i < kLaserCount; ++i) {
    LaserShots[i].slot = i;
    LaserShots[i].active = 0;
  }
  laserStack.Fill();
}

void FireLaser(int32_t x, int32_t y) {
  // With all three shots in flight, a press is dropped with no sound and no heat.
  if (laserStack.Empty()) return;
  LaserShot& shot = LaserShots[laserStack.Pop()];
  shot.x = x;
  shot.y = y;
  // Only bit 0 is touched, and any other bits of `active` stay as they are.
  shot.active |= 1;
  shot.frame = 0;
  PlaySoundEffect(SoundShot);
  HeatGun();
}

void UpdateLasers() {
  for (LaserShot& shot : LaserShots) {
    if (!(shot.active & 1)) continue;
    shot.y -= 6;
    // The frame cycles 0, 1, 2, 3, 0, so sprites 1 to 4 are drawn.
    shot.frame = static_cast<uint8_t>((shot.frame + 1) & 3);
    // Enemy shots first: a laser touching both destroys only the shot.
    bool ends = shot.y <= 0 || HitEnemyShotAt(shot.x, shot.y) || HitActorAt(shot.x, shot.y);
    if (ends) {
      shot.active &= static_cast<uint8_t>(~1);
      laserStack.Push(shot.slot);
    }
  }
}

void DrawLasers() {
  for (const LaserShot& shot : LaserShots)
    if (shot.active & 1) PutSprite8(shot.x, shot.y, shot.frame + 1);
}

int32_t LasersInFlight() { return laserStack.InUse(); }
