#pragma once
#include "engine/kind.h"

namespace game {

// `KPX_FrameSkip_obj`: on a device too slow for the room's speed, every other frame goes undrawn.
void register_pacing_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
