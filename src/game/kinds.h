#pragma once
// Every entity kind of the game, as one enumeration (the kind table is indexed by it). Each
// subsystem declares its kinds' records in its own register function; the order here only groups.
#include <array>

#include "engine/kind.h"

namespace game {

namespace k {
enum : engine::KindId {
    // Collision classes. `block`, `oneway`, `movingh` and `movingv` are members of `solid`.
    solid,
    oneway,
    block,
    movingh,
    movingv,
    npc,
    spring,
    chimney,
    turnaround,
    // Placed scenery: ground, walls and steps drawn with a tile sprite.
    ground,
    // The game controller and its helpers.
    control,
    fadeout,
    fadein,
    chiby_ninja,
    stop_music,
    object_ShaderBegin,
    object_ShaderEnd,
    scrollingbg,
    oVolume,
    // The player and what it makes.
    player,
    player_death,
    death_message,
    coinshop,
    create_buttons,
    button_a,
    button_b,
    controller,
    oPause_Mobile,
    fireball,
    pet,  // the player's companion (src/player/fireball.cpp)
    // Blocks and bricks (src/level/blocks.cpp). `emptyhd` is the used block.
    emptyhd,
    brickhd,
    hard_brick,
    coinblockhd,
    brick_poweruphd,
    coinblockhd_powerup,
    brick_1up,
    brickhd_star,
    brokenblock,
    brokenblock2,
    coinuphd,
    hit,
    falling_brick,
    // -- blocks: add new kinds above this line --
    // Pickups, hazards, springs and moving platforms (src/level/pickups.cpp).
    coinhd,
    powerup_hd,
    powerup_shoot,
    life_up,
    star,
    candy_explosion,
    instadeath,
    laser,
    laser_crash,
    deactivate_laser,
    spike,
    tomb,
    torch,
    // -- pickups: add new kinds above this line --
    // Walking enemies (src/enemies/). `piranha` is the jumping enemy the player keeps awake.
    piranha,
    snail,
    blue_snail,
    golem2,
    prehistoricman,
    prehistoricman2,
    mummy,
    shroom,
    shroom2,
    penguin,
    penguinpink,
    rat,
    boar,
    alien,
    alienrosa,
    alienbeige,
    triceratops,
    npc_death,  // the dying enemy: rises, falls and leaves the room
    // Attacking walkers and their attack forms, the shell walker and the fliers
    // (src/enemies/attackers.cpp, src/enemies/fliers.cpp).
    golem,
    golem_attack,
    beetle,
    beetle_attack,
    kong,
    kong_attack,
    yeti,
    yeti_attack,
    scorpion,
    scorpion_attack,
    t_rex,
    t_rex_attack,
    turtle,
    bee,
    bee_attack,
    vulture,
    pterosautio,
    // The plant's and the mole's forms (src/enemies/popups.cpp).
    plant_idle,
    plant_attack,
    plant_hide,
    plant_appear,
    mole_idle,
    mole_attack,
    mole_dig,
    mole_appear,
    // The throwers, their dying forms and everything enemies throw (src/enemies/throwers.cpp).
    snowman,
    snowman_death,
    miner,
    miner_death,
    alien_fireball,  // the shot `alienbeige` fires
    snowball,
    rock,
    dinamite,
    explosion,
    // -- walkers: add new kinds above this line --
    // The goals that end a level.
    goal,
    goal_world1,
    goal_world2,
    goal_world3,
    goal_world4,
    goal_world5,
    // The title, character select and world select.
    title,
    single_player,
    select_nerlo,
    select_rummo,
    confirm,
    lock,
    unlockworld,
    previous,
    next,
    exit,
    gotoshop,
    // The game service's buttons, its two screens and the toast of a first unlock
    // (src/menus/service_buttons.cpp, src/menus/service_screens.cpp).
    achievements,
    leaderboards,
    service_panel,
    service_toast,
    // The options: the gear on the title, the gear on the paused screen and their board
    // (src/menus/options.cpp).
    options,
    pause_options,
    options_panel,
    // The upgrades shop (src/menus/shop.cpp).
    jump_upgrade,
    run_upgrade,
    upgrade_jump,
    upgrade_run,
    // The paused screen, the help panel and the credits (src/menus/overlays.cpp).
    pausemenu,
    pause_still,  // the frozen level, dimmed, behind the paused screen (src/menus/pause.cpp)
    instructions,
    info,
    tip,
    shop,
    credits,
    goto_credits,
    facebook,
    twitter,
    // The world results screens, each named after its room.
    world1score,
    world2score,
    world3score,
    world4score,
    world5score,
    world1failed,
    world2failed,
    world3failed,
    world4failed,
    world5failed,
    // The frame skipper.
    KPX_FrameSkip_obj,
    // The networked mode: the networked player (a member of the class `player`) and the body that
    // brings one back.
    vorn_player,
    vorn_player_death,
    vorn,
    // The lobby and the small entities around the networked game (src/net/game/lobby.cpp,
    // src/net/game/chat.cpp): the title's two lobby buttons (`client` hosts, `server` joins), the
    // waiting screen, the watchdog, the chat, the player list and the shared clock.
    client,
    server,
    vorn_waitforclient,
    vorn_network_control,
    vorn_chat,
    vorn_playerlist,
    vorn_time,
    // The time attack's level buttons on the world menus and its results panel
    // (src/menus/time_attack.cpp).
    ta_level,
    ta_results,
    count
};
}  // namespace k

// What the player's fireball bounces off, and what stops the enemies' thrown projectiles too: the
// level's ground (walls, floors, steps) and its blocks and bricks. One-way platforms and moving
// platforms let them through.
inline constexpr std::array<engine::KindId, 2> kWallClasses{k::ground, k::block};

}  // namespace game
