// Blocks and bricks. A hitter only sets a block's `breakbrick`; the block reacts in its own next step
// (the hitter's step may come before or after it in a frame), so a block reacts in the same frame or
// the next. While `breakbrick` is 1 whatever stands on the block is thrown up by its own step.
#include "level/blocks.h"

#include <cmath>

#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"

namespace game {

namespace {

using engine::Entity;
using engine::KindId;
using engine::World;

constexpr double kCoinBlockAnimSpeed = 0.2;
constexpr double kBumpAnimSpeed = 0.4;
constexpr double kBumpTopFrame = 4;  // the bump ends once the animation reaches this frame
constexpr double kCoinAnimSpeed = 0.4;
constexpr double kPieceGravity = 0.6;
constexpr double kPieceFastestRise = -15, kPieceSlowestRise = -6;
constexpr double kPieceHspeed[4] = {-1.5, -0.5, 0.5, 1.5};  // piece k's sideways speed
constexpr double kBelowRoomLimit = 50;
constexpr double kCoinCheckDx = 32, kCoinCheckDy = 100;
constexpr double kCoinScore = 100;
constexpr double kFallingBrickGravity = 0.1;
constexpr double kFallingBrickStripWidth = 32, kFallingBrickStripHeight = 16;

// Frames advance by sums of 0.4, which land a hair short of whole numbers (ten steps make
// 3.9999999999999996), so a frame test allows for that.
bool frame_reached(const Entity& e, double frame) { return e.image_index + 1e-9 >= frame; }

// --- the class `block`: every member starts resting and loud ----------------------------------

void block_create(World&, Entity& e) {
    Fields& f = fields(e);
    f.breakbrick = false;
    f.mute = false;
}

void still_block_create(World& w, Entity& e) {
    block_create(w, e);
    e.image_speed = 0;
}

// --- emptyhd: the used block, which bumps whenever it is hit ----------------------------------

void emptyhd_create(World& w, Entity& e) {
    block_create(w, e);
    // A block that turned into this one keeps its animation frame; a used block rests on frame 0.
    e.image_index = 0;
    e.image_speed = 0;
}

void emptyhd_step(World& w, Entity& e) {
    Fields& f = fields(e);
    // Bumping: the sound only at the very start (frame 0 lasts three steps), unless muted.
    if (f.breakbrick) {
        if (e.image_index == 0 && !f.mute) w.audio().play("sfx_hit", false);
        e.image_speed = kBumpAnimSpeed;
        if (frame_reached(e, kBumpTopFrame)) f.breakbrick = false;
    } else {
        // At rest.
        e.image_speed = 0;
        e.image_index = 0;
        f.mute = false;
    }
}

// The end of the animation ends the bump in any case.
void emptyhd_animation_end(World&, Entity& e) { fields(e).breakbrick = false; }

// --- brickhd and hard_brick: break into four flying pieces -----------------------------------

void break_into_pieces(World& w, Entity& e, KindId piece) {
    // Four pieces, each showing its own quarter of the brick.
    for (int k = 0; k < 4; ++k) {
        Entity& p = w.create(piece, e.x, e.y);
        p.image_index = k;
        p.vspeed = w.random().range(kPieceFastestRise, kPieceSlowestRise);
        p.gravity = kPieceGravity;
        p.hspeed = kPieceHspeed[k];
    }
    // The sound, and the brick is gone.
    w.audio().play("sfx_break", false);
    w.destroy(e);
}

void brickhd_step(World& w, Entity& e) {
    if (fields(e).breakbrick) break_into_pieces(w, e, k::brokenblock);
}

// Only a big player breaks it. Any other hit leaves it at rest, so it neither breaks later when the
// player grows nor throws up what stands on it.
void hard_brick_step(World& w, Entity& e) {
    if (!fields(e).breakbrick) return;
    Entity* p = w.first(k::player);
    if (p && fields(*p).hp > 0)
        break_into_pieces(w, e, k::brokenblock2);
    else
        fields(e).breakbrick = false;
}

// --- coinblockhd: pays one coin and leaves a used block --------------------------------------

void coinblockhd_step(World& w, Entity& e) {
    e.image_speed = kCoinBlockAnimSpeed;
    if (!fields(e).breakbrick) return;
    // The sound.
    w.audio().play("sfx_coin", false);
    // The used block bumps at once, silently: the coin's sound is the sound of this hit.
    Entity& used = w.create(k::emptyhd, e.x, e.y);
    fields(used).breakbrick = true;
    fields(used).mute = true;
    // The coin, and the coin block is gone.
    w.create(k::coinuphd, e.x, e.y);
    w.destroy(e);
}

// --- item bricks: release their item and stay as a resting used block -----------------------

constexpr double kSmallItemDy = -64;                 // a small player's item sits on the block
constexpr double kBigItemDx = -3, kBigItemDy = -69;  // a big player's, a little up and left

bool player_is_small(World& w) {
    Entity* p = w.first(k::player);
    return !p || fields(*p).hp == 0;
}

// The brick becomes a used block at rest (its creation clears `breakbrick`, so it does not bump),
// then its item comes out above it.
void open_item_brick(World& w, Entity& e, KindId small_item, KindId big_item) {
    bool small = player_is_small(w);
    w.audio().play("sfx_break", false);
    w.change_kind(e, k::emptyhd);
    if (small)
        w.create(small_item, e.x, e.y + kSmallItemDy);
    else
        w.create(big_item, e.x + kBigItemDx, e.y + kBigItemDy);
}

void brick_poweruphd_step(World& w, Entity& e) {
    if (fields(e).breakbrick) open_item_brick(w, e, k::powerup_hd, k::powerup_shoot);
}

void coinblockhd_powerup_step(World& w, Entity& e) {
    e.image_speed = kCoinBlockAnimSpeed;
    brick_poweruphd_step(w, e);
}

void brick_1up_step(World& w, Entity& e) {
    if (fields(e).breakbrick) open_item_brick(w, e, k::life_up, k::life_up);
}

// The star comes out in the same place whatever the player's size.
void brickhd_star_step(World& w, Entity& e) {
    if (!fields(e).breakbrick) return;
    w.audio().play("sfx_break", false);
    w.change_kind(e, k::emptyhd);
    w.create(k::star, e.x, e.y + kSmallItemDy);
}

// --- brokenblock, brokenblock2: the pieces ---------------------------------------------------

void piece_create(World&, Entity& e) { e.image_speed = 0; }

void piece_step(World& w, Entity& e) {
    if (e.y > w.room_height() + kBelowRoomLimit) w.destroy(e);
}

// The player's activity window ends at the room's bottom edge, so a piece that falls past it is
// frozen out of sight for the rest of the room and its step never sees the limit above: it goes as
// soon as the engine's move takes it out of the room.
void piece_end_step(World& w, Entity& e) {
    if (e.y >= w.room_height() && w.any(k::player)) w.destroy(e);
}

// --- coinuphd: the coin popping out of a coin block ------------------------------------------

void coinuphd_create(World& w, Entity& e) {
    // Its animation.
    e.image_speed = kCoinAnimSpeed;
    Game& g = game(w);
    // The player gets the coin only if it is right under the block, where its head hit it.
    if (w.meets(e, kCoinCheckDx, kCoinCheckDy, k::player)) {
        g.coins += 1;
        g.score += kCoinScore;
    }
    // The money grows by one whoever opened the block, in one group as a collected coin does.
    SaveFile save(g.data_dir);
    save.write(save_key::money, save.read(save_key::money, save_default::money) + 1);
    save.close();
}

void remove_self(World& w, Entity& e) { w.destroy(e); }

// --- falling_brick: falls for good once the player steps onto it ------------------------------

void falling_brick_create(World&, Entity& e) { e.image_speed = 0; }

void falling_brick_step(World& w, Entity& e) {
    if (e.gravity == 0) {
        engine::Rect strip{e.x, e.y - kFallingBrickStripHeight, e.x + kFallingBrickStripWidth, e.y};
        if (w.in_rect(strip, k::player)) e.gravity = kFallingBrickGravity;
    }
    // Nothing ends the fall but the room's bottom, past which it would only stand frozen.
    if (e.y > w.room_height() + kBelowRoomLimit) w.destroy(e);
}

void falling_brick_end_step(World& w, Entity& e) {
    if (e.y >= w.room_height() && w.any(k::player)) w.destroy(e);
}

engine::Kind& define_block(engine::KindTable& t, KindId id, const char* name, engine::SpriteId sprite) {
    auto& b = t.define(id, name, k::block);
    b.sprite = sprite;
    b.depth = 5;
    b.on.create = still_block_create;
    return b;
}

}  // namespace

void register_block_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& emptyhd = define_block(t, k::emptyhd, "emptyhd", sprites.find("spr_emptyhd"));
    emptyhd.on.create = emptyhd_create;
    emptyhd.on.step = emptyhd_step;
    emptyhd.on.animation_end = emptyhd_animation_end;

    define_block(t, k::brickhd, "brickhd", sprites.find("spr_brickhd")).on.step = brickhd_step;
    define_block(t, k::hard_brick, "hard_brick", sprites.find("spr_hard_brick")).on.step = hard_brick_step;

    auto& coinblock = define_block(t, k::coinblockhd, "coinblockhd", sprites.find("spr_coinblockhd"));
    coinblock.on.create = block_create;
    coinblock.on.step = coinblockhd_step;

    define_block(t, k::brick_poweruphd, "brick_poweruphd", sprites.find("spr_brickhd")).on.step =
        brick_poweruphd_step;
    auto& coinpower =
        define_block(t, k::coinblockhd_powerup, "coinblockhd_powerup", sprites.find("spr_coinblockhd"));
    coinpower.on.create = block_create;
    coinpower.on.step = coinblockhd_powerup_step;
    define_block(t, k::brick_1up, "brick_1up", sprites.find("spr_brickhd")).on.step = brick_1up_step;
    define_block(t, k::brickhd_star, "brickhd_star", sprites.find("spr_brickhd")).on.step = brickhd_star_step;

    auto& piece = t.define(k::brokenblock, "brokenblock");
    piece.sprite = sprites.find("spr_brokenbrickhd");
    piece.depth = 4;
    piece.on.create = piece_create;
    piece.on.step = piece_step;
    piece.on.end_step = piece_end_step;
    auto& piece2 = t.define(k::brokenblock2, "brokenblock2");
    piece2.sprite = sprites.find("spr_brokenbrick2hd");
    piece2.depth = 4;
    piece2.on.create = piece_create;
    piece2.on.step = piece_step;
    piece2.on.end_step = piece_end_step;

    auto& coin = t.define(k::coinuphd, "coinuphd");
    coin.sprite = sprites.find("spr_coinuphd");
    coin.depth = 6;  // behind the block it rises out of
    coin.on.create = coinuphd_create;
    coin.on.animation_end = remove_self;

    auto& hit = t.define(k::hit, "hit");
    hit.sprite = sprites.find("spr_hit");
    hit.depth = -5;
    hit.on.animation_end = remove_self;

    auto& falling = t.define(k::falling_brick, "falling_brick", k::solid);
    falling.sprite = sprites.find("spr_falling_brick");
    falling.depth = 5;
    falling.on.create = falling_brick_create;
    falling.on.step = falling_brick_step;
    falling.on.end_step = falling_brick_end_step;
}

}  // namespace game
