#pragma once
// An entity kind is a record: a name, a parent (collision classes nest through parents), a table of
// handlers, a default sprite and mask, and whether its entities go along into the next room. Kinds
// carry no code of their own beyond the free functions their table names.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {

class World;
struct Entity;

using KindId = uint16_t;
inline constexpr KindId kNoKind = 0xFFFF;
inline constexpr int kTimerCount = 12;

using Handler = void (*)(World&, Entity&);

// A place on an entity that keys and pads can focus and press (as a tap at its centre would), in
// room coordinates. `back` > 0 marks what Escape or the pad's B presses: the highest wins. The focus
// starts on the first target that is `first`, else on the oldest entity's first target.
struct FocusTarget {
    Rect rect;
    int back = 0;
    bool first = false;
};
using FocusHandler = void (*)(World&, const Entity&, std::vector<FocusTarget>&);
using ContactHandler = void (*)(World&, Entity& self, Entity& other);

// Game fields live in a record the game defines; the engine only creates, keeps and destroys it.
struct EntityData {
    virtual ~EntityData() = default;
};
using DataFactory = std::unique_ptr<EntityData> (*)();

struct Contact {
    KindId with;  // a kind or a class: members of kinds nested in it count too
    ContactHandler handler;
};

struct Handlers {
    Handler create = nullptr;
    Handler destroy = nullptr;
    Handler begin_step = nullptr;
    std::array<Handler, kTimerCount> timer{};
    Handler pointer_pressed = nullptr;   // the pointer went down over the entity this frame
    Handler pointer_held = nullptr;      // the pointer is down over the entity
    Handler pointer_released = nullptr;  // the pointer came up over the entity this frame
    Handler step = nullptr;
    std::vector<Contact> contacts;
    Handler end_step = nullptr;
    Handler animation_end = nullptr;
    Handler draw = nullptr;  // none: the engine draws the entity's sprite
    Handler draw_end = nullptr;
    Handler draw_screen = nullptr;  // the screen-space layer, in view pixels
    Handler room_start = nullptr;
    Handler room_end = nullptr;
    Handler dialog = nullptr;      // an asynchronous prompt was answered: World::dialog_answer()
    FocusHandler focus = nullptr;  // the entity's focusable places, in the order focus visits first
};

struct Kind {
    std::string name;
    KindId parent = kNoKind;
    Handlers on;
    SpriteId sprite = kNoSprite;
    SpriteId mask = kNoSprite;  // none: the sprite's own mask
    bool persistent = false;
    bool visible = true;
    int depth = 0;  // larger is drawn further back
    // Focus goes only to the entities of the highest layer on screen (a dialog over a room's buttons).
    int focus_layer = 0;
    DataFactory make_data = nullptr;  // none: the table's default
};

// The per-frame handlers a kind has, one bit each, so that a phase of the frame passes over the
// entities of kinds that have nothing to do in it.
enum Does : uint16_t {
    does_begin_step = 1 << 0,
    does_step = 1 << 1,
    does_end_step = 1 << 2,
    does_timers = 1 << 3,
    does_pointer = 1 << 4,
    does_contacts = 1 << 5,
    does_draw = 1 << 6,
    does_draw_end = 1 << 7,
    does_draw_screen = 1 << 8,
    does_drawing = does_draw | does_draw_end | does_draw_screen,
};

class KindTable {
public:
    // Declares kind `id` (ids are the game's own enumeration, dense from 0). Returns the record to
    // fill in.
    Kind& define(KindId id, std::string_view name, KindId parent = kNoKind);
    const Kind& get(KindId id) const { return kinds_[id]; }
    Kind& get(KindId id) { return kinds_[id]; }
    KindId find(std::string_view name) const;  // kNoKind when unknown
    int size() const { return static_cast<int>(kinds_.size()); }
    bool defined(KindId id) const { return id < kinds_.size() && !kinds_[id].name.empty(); }

    // True when `kind` is `cls` or nested in it through its parents.
    bool is_a(KindId kind, KindId cls) const {
        return kind < count_ && cls < count_ && is_a_[static_cast<size_t>(kind) * count_ + cls];
    }
    // `cls` and every kind nested in it.
    const std::vector<KindId>& members(KindId cls) const;
    // True when the kind handles at least one timer; only such kinds' timers count down.
    bool has_timers(KindId id) const { return id < has_timers_.size() && has_timers_[id]; }
    // The kind's per-frame handlers (`Does` bits), as they were when the table was finished.
    uint16_t does(KindId id) const { return id < does_.size() ? does_[id] : 0; }

    void set_default_data(DataFactory f) { default_data_ = f; }
    std::unique_ptr<EntityData> make_data(KindId id) const;

    // Works out class membership; call once after every kind is defined.
    void finish();

private:
    std::vector<Kind> kinds_;
    std::unordered_map<std::string, KindId> by_name_;
    std::vector<std::vector<KindId>> members_;
    std::vector<uint8_t> is_a_;  // count_ x count_: row `kind`, column `cls`
    size_t count_ = 0;
    std::vector<uint8_t> has_timers_;
    std::vector<uint16_t> does_;
    DataFactory default_data_ = nullptr;
};

}  // namespace engine
