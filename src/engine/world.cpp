/*
 * Holds the entities of the current room and runs them frame by frame: step_frame takes the input,
 * walks the active entities through the handler phases, motion, contacts and animation, draws, and
 * then changes rooms if asked. Entities live in numbered slots, and the lists by age, kind,
 * activity and drawing order hold slot numbers. Removal just marks an entity; its memory goes in
 * flush_removed, so references stay readable until then. compact_active brings the active lists up
 * to date before they are used, and refiling keeps the collision grid in step with entities that
 * moved.
 */
#include "engine/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sound for a world that was given none: nothing plays and nothing is heard.
class SilentAudio final : public Audio {
public:
    void play(std::string_view, bool) override {}
    void stop(std::string_view) override {}
    bool is_playing(std::string_view) const override { return false; }
    void set_pitch(std::string_view, double) override {}
    // The gain is the one thing kept here, so that a caller reads back what it set.
    void set_master_gain(double g) override { gain_ = g; }
    double master_gain() const override { return gain_; }
    void advance_frame(double, std::vector<int16_t>*) override {}

private:
    double gain_ = 1;
};

}  // namespace

// --- Entity motion helpers -------------------------------------------------------------------------

double Entity::direction() const {
    if (hspeed == 0 && vspeed == 0) return 0;
    // Degrees run anticlockwise from the right while y grows downwards, hence the minus. atan2
    // gives -180 to 180 and negatives are brought round: straight down (0, 3) comes out as -90 and
    // becomes 270.
    double d = std::atan2(-vspeed, hspeed) * 180 / kPi;
    return d < 0 ? d + 360 : d;
}

// An entity at rest has direction 0, so giving it a speed sends it to the right. Setting the speed
// to 0 forgets the old direction, because nothing but hspeed and vspeed stores it.
void Entity::set_speed(double s) { set_motion(direction(), s); }

void Entity::set_direction(double degrees) { set_motion(degrees, speed()); }

void Entity::set_motion(double degrees, double s) {
    // For 270 degrees at speed 4 the cosine leaves about -7e-16 in hspeed, which is cut to 0
    // below, and vspeed becomes 4.
    double r = degrees * kPi / 180;
    hspeed = s * std::cos(r);
    vspeed = -s * std::sin(r);
    // Keep the axis-aligned cases exact, so a speed straight down has no sideways drift.
    if (std::fabs(hspeed) < 1e-12) hspeed = 0;
    if (std::fabs(vspeed) < 1e-12) vspeed = 0;
}

// --- World ---------------------------------------------------------------------------------------

World::World(const KindTable& kinds, const SpriteBank& sprites)
    : kinds_(kinds), sprites_(sprites), silent_audio_(std::make_unique<SilentAudio>()) {
    audio_ = silent_audio_.get();
    // One list per kind known at this moment. The lists are indexed by kind without a check, so
    // the kinds must all be in the table before the world is made.
    by_kind_.resize(static_cast<size_t>(kinds.size()));
}

World::~World() = default;

// The world keeps just the pointer, so the caller's object must outlive its use here. Null brings
// back the silent one, which keeps audio_ from ever being null.
void World::set_audio(Audio* a) { audio_ = a ? a : silent_audio_.get(); }

double World::pointer_room_x() const {
    double w = input_.window_width() > 0 ? input_.window_width() : 1200;
    return view_.left + input_.pointer_x() * view_.width / w;
}

double World::pointer_room_y() const {
    double h = input_.window_height() > 0 ? input_.window_height() : 720;
    return view_.top + input_.pointer_y() * view_.height / h;
}

void World::tap(double room_x, double room_y) {
    // The inverse of pointer_room_x and pointer_room_y. The fallback sizes must be the same as
    // theirs, or a tap would land elsewhere than asked.
    double w = input_.window_width() > 0 ? input_.window_width() : 1200;
    double h = input_.window_height() > 0 ? input_.window_height() : 720;
    input_.tap((room_x - view_.left) * w / view_.width, (room_y - view_.top) * h / view_.height);
}

void World::deliver_dialog_answer(const DialogAnswer& answer) {
    // Stored before the walk, so the dialog handlers can read the answer from the world.
    dialog_answer_ = answer;
    walk_active([&](Entity& e) {
        if (Handler h = kinds_.get(e.kind).on.dialog) h(*this, e);
    });
}

// --- Rooms ---------------------------------------------------------------------------------------

int World::add_room(RoomDef room) {
    rooms_.push_back(std::move(room));
    return static_cast<int>(rooms_.size()) - 1;
}

int World::find_room(std::string_view name) const {
    for (size_t i = 0; i < rooms_.size(); ++i) {
        if (rooms_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void World::start(int first_room) {
    // Remembered for restart_game, which comes back to this room.
    first_room_ = first_room;
    enter_room(first_room, true);
}

void World::goto_room(int index) {
    // An index that names no room is ignored. Otherwise the change waits for the end of the frame,
    // so the remaining phases still run in the old room; a second call in the same frame replaces
    // the first.
    if (index < 0 || index >= room_count()) return;
    pending_room_ = index;
}

void World::restart_game() { pending_restart_ = true; }

void World::enter_room(int index, bool game_start) {
    // At the very first start there is no old room to end. Otherwise the room_end handlers run
    // while the old room and its entities are still whole.
    if (room_ >= 0) {
        walk_active([&](Entity& e) {
            if (Handler h = kinds_.get(e.kind).on.room_end) h(*this, e);
        });
    }
    // Whatever does not go along ends with the room; at a start of the game nothing goes along.
    for (uint32_t s : std::vector<uint32_t>(order_)) {
        Entity* e = slots_[s].get();
        // Ending with the room is not being destroyed: the destroy handlers do not run. A
        // persistent entity goes along even if it was asleep.
        if (e && e->alive_ && (game_start || !e->persistent)) remove_now(*e, false);
    }
    // After this order_ holds the survivors alone, which is why the loop below can use their slots
    // without checking them.
    flush_removed();

    room_ = index;
    draw_enabled = true;  // whatever switched drawing off went with the old room
    const RoomDef& r = room();
    grid_.reset(r.width, r.height);
    // The old window says nothing about the new room, so the next keep_awake decides about the
    // entities from scratch.
    window_valid_ = false;
    for (uint32_t s : order_) {
        Entity& e = *slots_[s];
        set_active(e, true);
        e.c0_ = -1;  // the new room's grid holds nothing yet
        refile(e);
    }
    view_.left = 0;
    view_.top = 0;

    // The order matters to the handlers: entry hooks come first, then the game start hook, the
    // placements, the room's creation code and last the room_start handlers. A create handler runs
    // as soon as its entity is placed, so it cannot find placements further down the list; a
    // room_start handler finds them all.
    for (auto& f : room_entries_) f(*this);
    if (game_start && game_start_) game_start_(*this);
    for (const Placement& p : r.placements) {
        if (!kinds_.defined(p.kind)) continue;
        create_placed(p);
    }
    if (r.creation_code) r.creation_code(*this);
    walk_active([&](Entity& e) {
        if (Handler h = kinds_.get(e.kind).on.room_start) h(*this, e);
    });
    update_view();
}

// --- Entities ------------------------------------------------------------------------------------

Entity& World::create(KindId kind, double x, double y) {
    Entity& e = spawn(kind, x, y);
    run_create(e);
    return e;
}

Entity& World::create_placed(const Placement& p) {
    Entity& e = spawn(p.kind, p.x, p.y);
    // The placement's own values replace the kind's defaults before the create handler runs, so
    // the handler sees the entity as it was placed.
    e.xscale = p.xscale;
    e.yscale = p.yscale;
    e.image_index = p.image_index;
    if (p.sprite != kNoSprite) e.sprite = p.sprite;
    if (p.has_depth) e.depth = p.depth;
    e.ident = p.ident;
    run_create(e);
    return e;
}

void World::run_create(Entity& e) {
    // Filed before the handler, so that searches made from it can find the entity, and again
    // afterwards, because the handler may have moved it. If the handler removed it, it must not go
    // back into the grid.
    refile(e);
    if (Handler h = kinds_.get(e.kind).on.create) {
        h(*this, e);
        if (e.alive_) refile(e);
    }
}

Entity& World::spawn(KindId kind, double x, double y) {
    uint32_t slot;
    if (!free_slots_.empty()) {
        // Freed slots are used again first. The generation in the id tells the new entity from
        // those that had the slot before.
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        generations_.push_back(0);
    }
    auto owned = std::make_unique<Entity>();
    Entity& e = *owned;
    slots_[slot] = std::move(owned);
    e.id = {slot, generations_[slot]};
    e.kind = kind;
    // Serials only grow and are not reused, so comparing two of them compares ages. This also
    // makes appending enough to keep order_ and the kind's list in creation order.
    e.serial = next_serial_++;
    e.x = e.xprevious = e.xstart = x;
    e.y = e.yprevious = e.ystart = y;
    const Kind& k = kinds_.get(kind);
    e.sprite = k.sprite;
    e.mask = k.mask;
    e.visible = k.visible;
    e.depth = k.depth;
    e.persistent = k.persistent;
    e.data = kinds_.make_data(kind);
    order_.push_back(slot);
    by_kind_[kind].push_back(slot);
    ++alive_count_;
    // It waits in added_ until the next compact_active, which keeps active_ unchanged under a walk
    // that is going on.
    e.listed_ = true;
    added_.push_back(slot);
    active_dirty_ = true;
    // The next keep_awake has to decide about the newcomer, even if the window has not moved.
    recheck(e);
    return e;
}

void World::destroy(Entity& e) {
    // Destroying something already removed does nothing, so its destroy handler does not run again
    // and its slot is not freed twice.
    if (!e.alive_) return;
    remove_now(e, true);
}

void World::remove_now(Entity& e, bool run_destroy) {
    if (run_destroy && kinds_.get(e.kind).on.destroy) {
        kinds_.get(e.kind).on.destroy(*this, e);
        if (!e.alive_) return;  // the handler removed it already
    }
    // From here on the entity is skipped by walks and searches: it is inactive, off the grid and
    // out of its kind's list. The object itself stays in its slot until flush_removed, since a
    // caller further up may still hold a reference to it.
    set_active(e, false);
    e.alive_ = false;
    grid_.remove(e);
    auto& list = by_kind_[e.kind];
    list.erase(std::find(list.begin(), list.end(), e.id.slot));
    --alive_count_;
    removed_.push_back(e.id.slot);
}

void World::flush_removed() {
    if (removed_.empty()) return;
    compact_active();  // the lists must let go of the removed before their slots are reused
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [&](uint32_t s) { return !slots_[s] || !slots_[s]->alive_; }),
                 order_.end());
    for (uint32_t s : removed_) {
        slots_[s].reset();
        // Ids held elsewhere go stale here: {7, 0} no longer matches once slot 7 has generation 1,
        // and get answers null instead of the slot's next owner.
        ++generations_[s];
        free_slots_.push_back(s);
    }
    removed_.clear();
}

void World::change_kind(Entity& e, KindId kind) {
    if (!e.alive_ || kind == e.kind) return;
    auto& old_list = by_kind_[e.kind];
    old_list.erase(std::find(old_list.begin(), old_list.end(), e.id.slot));
    // Keep the kind's list in creation order: the entity keeps its age.
    auto& list = by_kind_[kind];
    // The lists are ordered by serial, so a binary search finds the place. With serials 3 and 9 in
    // the new kind's list, an entity with serial 5 goes between them; first depends on this order.
    auto at = std::lower_bound(list.begin(), list.end(), e.serial,
                               [&](uint32_t s, uint64_t serial) { return slots_[s]->serial < serial; });
    list.insert(at, e.id.slot);
    // The grid files by kind: the entity moves to its new kind's lists, where it stood.
    grid_.remove(e);
    // Changed between leaving the grid and being filed again, so the removal still sees the old
    // kind and the filing sees the new one.
    e.kind = kind;
    grid_.refile(e, e.box_);
    recheck(e);
    // The count tells a drawing pass that is under way that an entity may have gained a handler.
    // The phase lists are chosen by kind, so they are out of date as well.
    ++kind_changes_;
    phase_lists_valid_ = false;
    // Data the entity already has is kept, and so are its depth, visibility and persistence.
    if (!e.data) e.data = kinds_.make_data(kind);
    const Kind& k = kinds_.get(kind);
    // The new kind's picture, where it has one of its own; the animation frame stays.
    if (k.sprite != kNoSprite) e.sprite = k.sprite;
    if (k.mask != kNoSprite) e.mask = k.mask;
    // The new kind's create handler runs as for a newly made entity; the old kind's destroy
    // handler does not.
    if (k.on.create) k.on.create(*this, e);
    if (e.alive_) refile(e);
}

Entity* World::get(EntityId id) {
    // Null for an id whose slot has since been freed or reused, and also for an entity removed
    // earlier in this frame whose slot is still waiting to be flushed. A sleeping entity is found.
    if (id.slot >= slots_.size() || generations_[id.slot] != id.generation) return nullptr;
    Entity* e = slots_[id.slot].get();
    return e && e->alive_ ? e : nullptr;
}

const Entity* World::get(EntityId id) const { return const_cast<World*>(this)->get(id); }

void World::collect(KindId cls, std::vector<uint32_t>& out) const {
    out.clear();
    // Sleeping entities are included. A class with one member kind can copy its list, which is
    // already in creation order; several lists are joined and sorted by serial to give the same
    // order. The result is a copy, so later changes to the kinds' lists do not disturb it.
    const auto& kinds = kinds_.members(cls);
    if (kinds.size() == 1) {
        out = by_kind_[kinds[0]];
        return;
    }
    for (KindId k : kinds) out.insert(out.end(), by_kind_[k].begin(), by_kind_[k].end());
    std::sort(out.begin(), out.end(),
              [&](uint32_t a, uint32_t b) { return slots_[a]->serial < slots_[b]->serial; });
}

int World::count(KindId cls) const {
    int n = 0;
    for (KindId k : kinds_.members(cls)) {
        // Sleeping entities are left out here; count_all includes them.
        for (uint32_t s : by_kind_[k]) n += slots_[s]->active_ ? 1 : 0;
    }
    return n;
}

int World::count_all(KindId cls) const {
    int n = 0;
    for (KindId k : kinds_.members(cls)) n += static_cast<int>(by_kind_[k].size());
    return n;
}

bool World::any(KindId cls) const {
    for (KindId k : kinds_.members(cls)) {
        for (uint32_t s : by_kind_[k]) {
            if (slots_[s]->active_) return true;
        }
    }
    return false;
}

Entity* World::first(KindId cls) {
    Entity* best = nullptr;
    for (KindId k : kinds_.members(cls)) {
        for (uint32_t s : by_kind_[k]) {
            Entity* e = slots_[s].get();
            if (e->active_) {
                if (!best || e->serial < best->serial) best = e;
                break;  // the kind's list is in creation order
            }
        }
    }
    return best;
}

// Like first, but a sleeping entity counts too.
Entity* World::first_member(KindId cls) {
    Entity* best = nullptr;
    for (KindId k : kinds_.members(cls)) {
        for (uint32_t s : by_kind_[k]) {
            Entity* e = slots_[s].get();
            if (e->alive_ && (!best || e->serial < best->serial)) best = e;
        }
    }
    return best;
}

// --- Activation ----------------------------------------------------------------------------------

void World::settle(Entity& e, bool on) {
    // The dead stay asleep whatever is asked. Unlike set_active this queues no recheck, because
    // keep_awake calls it with the decision already made.
    if (e.active_ == on || (on && !e.alive_)) return;
    e.active_ = on;
    active_dirty_ = true;
    // An entity put to sleep and woken again before the lists were compacted is still in one of
    // them. Adding it a second time would give it two turns in each phase.
    if (on && !e.listed_) {
        e.listed_ = true;
        added_.push_back(e.id.slot);
    }
}

void World::set_active(Entity& e, bool on) {
    if (e.active_ == on || (on && !e.alive_)) return;
    settle(e, on);
    // This change was made outside keep_awake, so the next call has to look at the entity again
    // even where its window stands still.
    recheck(e);
}

void World::deactivate_all(const Entity* except) {
    // Only the listed entities are walked: the cost follows what is awake, not what the room holds.
    for (const auto* list : {&active_, &added_}) {
        for (uint32_t s : *list) {
            Entity& e = *slots_[s];
            if (&e == except || !e.active_) continue;
            // Just the flag changes; the entity stays in its list until compact_active, so the
            // lists can be walked here. The dirty mark is set once, after the loops.
            e.active_ = false;
            recheck(e);
        }
    }
    active_dirty_ = true;
}

namespace {

constexpr size_t kMaxRecheck = 4096;  // beyond this the next window starts afresh

// Whether an activity window holds what was filed with this box (a point, for no box).
bool lies_in(const Rect& r, bool has_box, const Rect& box) {
    return has_box ? r.overlaps(box) : r.contains(box.left, box.top);
}

}  // namespace

void World::recheck(Entity& e) {
    // Without a valid window the next keep_awake looks at everything anyway. An entity bearing the
    // current epoch is already queued, so it is not queued twice.
    if (!window_valid_ || e.recheck_epoch_ == window_epoch_) return;
    // Past the limit the queue is given up, and the next keep_awake takes its full path, which
    // does not need it.
    if (recheck_.size() >= kMaxRecheck) {
        window_valid_ = false;
        recheck_.clear();
        return;
    }
    e.recheck_epoch_ = window_epoch_;
    recheck_.push_back(e.id);
}

void World::keep_awake(const Rect& r, const Entity* keep, std::initializer_list<KindId> classes) {
    // An entity stays awake if its filed box lies in the window or its kind belongs to one of the
    // classes; the rest go to sleep. `keep` is left as it is.
    auto wanted = [&](const Entity& e) {
        if (lies_in(r, e.has_box_, e.box_)) return true;
        for (KindId c : classes) {
            if (kinds_.is_a(e.kind, c)) return true;
        }
        return false;
    };
    auto decide = [&](Entity& e) {
        if (&e != keep) settle(e, e.alive_ && wanted(e));
    };
    EntityId keep_id = keep ? keep->id : kNoEntity;
    // The short way needs the same top, bottom, kept entity and classes as last time. The left and
    // right edges may differ, and the strips cover that.
    bool same = window_valid_ && keep_id == window_keep_ && r.top == window_.top &&
                r.bottom == window_.bottom &&
                std::equal(classes.begin(), classes.end(), window_classes_.begin(), window_classes_.end());
    if (same) {
        // Only what changed can have changed its answer: the columns the window entered or left, and
        // whatever was woken, put to sleep, created or moved across the edge since the last call.
        const Rect& p = window_;
        // The first two strips are what the window gained, the last two what it lost. Going from
        // 0..100 to 10..110 they are 10..0, 100..110, 0..10 and 110..100; those without width are
        // skipped, which leaves the gain on the right and the loss on the left.
        std::array<Rect, 4> strips{{{r.left, r.top, std::min(r.right, p.left), r.bottom},
                                    {std::max(r.left, p.right), r.top, r.right, r.bottom},
                                    {p.left, p.top, std::min(p.right, r.left), p.bottom},
                                    {std::max(p.left, r.right), p.top, p.right, p.bottom}}};
        for (const Rect& strip : strips) {
            if (strip.right > strip.left) grid_.visit(strip, [&](const GridEntry& g) { decide(*g.entity); });
        }
        // Held as ids because an entity may have been removed since it was queued; get then passes
        // over it. Deciding uses settle, which queues nothing, so the list does not grow while it
        // is walked.
        for (EntityId id : recheck_) {
            if (Entity* e = get(id)) decide(*e);
        }
    } else {
        // The listed entities are those that may have to go to sleep. The window and the classes
        // then bring in those that may have to wake.
        for (const auto* list : {&active_, &added_}) {
            for (size_t i = 0; i < list->size(); ++i) decide(*slots_[(*list)[i]]);
        }
        grid_.visit(r, [&](const GridEntry& g) { decide(*g.entity); });
        for (KindId c : classes) {
            for (KindId k : kinds_.members(c)) {
                for (uint32_t s : by_kind_[k]) decide(*slots_[s]);
            }
        }
    }
    recheck_.clear();
    // A new epoch lets each entity be queued again for the next call.
    ++window_epoch_;
    window_ = r;
    window_valid_ = true;
    window_keep_ = keep_id;
    window_classes_.assign(classes.begin(), classes.end());
}

void World::activate_all() {
    for (uint32_t s : order_) {
        if (slots_[s]) set_active(*slots_[s], true);
    }
}

void World::compact_active() {
    // Nothing went to sleep, woke or was made since the last time, so this costs nothing when
    // called before each phase.
    if (!active_dirty_) return;
    bool dropped = false;
    auto drop = [&](uint32_t s) {
        Entity& e = *slots_[s];
        if (e.active_) return false;
        // Cleared so that waking the entity later lists it again; the drawing order below is also
        // cleaned by this flag.
        e.listed_ = false;
        dropped = true;
        return true;
    };
    active_.erase(std::remove_if(active_.begin(), active_.end(), drop), active_.end());
    if (dropped) phase_lists_valid_ = false;
    if (dropped) {
        // The drawing order holds the same entities as the active list.
        depth_order_.erase(std::remove_if(depth_order_.begin(), depth_order_.end(),
                                          [&](uint32_t s) { return !slots_[s]->listed_; }),
                           depth_order_.end());
    }
    // Entities made or woken and then put to sleep again before they ever joined.
    added_.erase(std::remove_if(added_.begin(), added_.end(), drop), added_.end());
    if (!added_.empty()) {
        auto older = [&](uint32_t a, uint32_t b) { return slots_[a]->serial < slots_[b]->serial; };
        // Only the newcomers are sorted and then merged in, since active_ is already in creation
        // order. Serials 2, 5, 9 joined by 7, 4 give 2, 4, 5, 7, 9.
        std::sort(added_.begin(), added_.end(), older);
        size_t mid = active_.size();
        active_.insert(active_.end(), added_.begin(), added_.end());
        std::inplace_merge(active_.begin(), active_.begin() + static_cast<long>(mid), active_.end(), older);
        phase_lists_valid_ = false;
        // The newcomers join the drawing order in their place; where depths changed meanwhile the
        // order is sorted again when it is drawn.
        auto drawn = [&](uint32_t a, uint32_t b) { return drawn_before(a, b); };
        std::sort(added_.begin(), added_.end(), drawn);
        mid = depth_order_.size();
        depth_order_.insert(depth_order_.end(), added_.begin(), added_.end());
        // A merge needs both parts sorted. If a depth changed, the newcomers stay at the end for
        // now.
        if (std::is_sorted(depth_order_.begin(), depth_order_.begin() + static_cast<long>(mid), drawn))
            std::inplace_merge(depth_order_.begin(), depth_order_.begin() + static_cast<long>(mid),
                               depth_order_.end(), drawn);
        added_.clear();
    }
    active_dirty_ = false;
}

void World::activate_region(const Rect& r) {
    grid_.visit(r, [&](const GridEntry& g) {
        Entity& e = *g.entity;
        if (e.active_) return;
        // This only wakes; what lies outside the region keeps its state. An entity without a box
        // counts by its position.
        bool inside = e.has_box_ ? r.overlaps(e.box_) : r.contains(e.box_.left, e.box_.top);
        if (inside) set_active(e, true);
    });
}

void World::activate_kind(KindId cls) {
    for (KindId k : kinds_.members(cls)) {
        for (uint32_t s : by_kind_[k]) set_active(*slots_[s], true);
    }
}

const std::vector<uint32_t>& World::phase_list(Does phase) {
    // The position here is the number of the list in phase_lists_, so does_timers uses list 3. The
    // phase asked for must be one of these.
    static constexpr std::array<Does, kPhaseLists> kPhases{does_begin_step, does_step,    does_end_step,
                                                           does_timers,     does_pointer, does_drawing};
    compact_active();
    if (!phase_lists_valid_) {
        for (auto& list : phase_lists_) list.clear();
        // Filled from active_, so each list is in creation order too. A kind with several of the
        // phases puts its entities into several lists.
        for (uint32_t s : active_) {
            uint16_t does = kinds_.does(slots_[s]->kind);
            if (!does) continue;
            for (size_t p = 0; p < kPhases.size(); ++p) {
                if (does & kPhases[p]) phase_lists_[p].push_back(s);
            }
        }
        phase_lists_valid_ = true;
    }
    size_t p = static_cast<size_t>(std::find(kPhases.begin(), kPhases.end(), phase) - kPhases.begin());
    return phase_lists_[p];
}

void World::snapshot_active(std::vector<uint32_t>& out) {
    // A copy of the up-to-date list, which stays as it is when entities are made or go to sleep
    // later.
    compact_active();
    out = active_;
}

// --- Collision -----------------------------------------------------------------------------------

bool World::has_box(const Entity& e) const {
    // A mask sprite of its own takes the place of the drawn sprite for collisions. Without a valid
    // sprite, or with an empty mask, the entity cannot be met.
    SpriteId m = e.mask != kNoSprite ? e.mask : e.sprite;
    return sprites_.valid(m) && !sprites_.get(m).mask.empty();
}

Rect World::box(const Entity& e) const {
    SpriteId m = e.mask != kNoSprite ? e.mask : e.sprite;
    if (!sprites_.valid(m)) return {e.x, e.y, e.x, e.y};
    const Sprite& s = sprites_.get(m);
    // A negative scale mirrors the box about the origin and swaps its sides. At x 100 with origin
    // 8, a mask from 2 to 14 and scale -1 give l 106 and r 94; the min and max below put them in
    // order as 94..106.
    double l = e.x + (s.mask.left - s.origin_x) * e.xscale;
    double r = e.x + (s.mask.right - s.origin_x) * e.xscale;
    double t = e.y + (s.mask.top - s.origin_y) * e.yscale;
    double b = e.y + (s.mask.bottom - s.origin_y) * e.yscale;
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

void World::refile_changed(Entity& e) {
    // The values this filing rests on, noted even if the box turns out the same, as it can with
    // another sprite of equal mask.
    e.filed_x_ = e.x;
    e.filed_y_ = e.y;
    e.filed_xscale_ = e.xscale;
    e.filed_yscale_ = e.yscale;
    e.filed_sprite_ = e.sprite;
    e.filed_mask_ = e.mask;
    bool with_box = has_box(e);
    Rect b = with_box ? box(e) : Rect{e.x, e.y, e.x, e.y};
    // A negative c0_ means the entity is not in the grid, so it must be filed even where its box
    // is the same.
    bool same = e.c0_ >= 0 && with_box == e.has_box_ && b.left == e.box_.left && b.top == e.box_.top &&
                b.right == e.box_.right && b.bottom == e.box_.bottom;
    if (same) return;  // most entities have not moved since they were last filed
    // Compared while box_ still holds the old place. Crossing the window's edge can change whether
    // the entity should be awake; moving about on one side of it cannot.
    if (window_valid_ && lies_in(window_, with_box, b) != lies_in(window_, e.has_box_, e.box_)) recheck(e);
    e.has_box_ = with_box;
    e.box_ = b;
    grid_.refile(e, b);
}

Rect World::box_or_point(const Entity& e) const {
    if (has_box(e)) return box(e);
    return {e.x, e.y, e.x, e.y};
}

Entity* World::best_of(std::vector<Entity*>& found) {
    Entity* best = nullptr;
    for (Entity* e : found) {
        if (!best || e->serial < best->serial) best = e;
    }
    return best;
}

void World::all_meeting(const Entity& e, double dx, double dy, KindId cls, std::vector<Entity*>& out) {
    out.clear();
    if (!has_box(e)) return;
    // The box is tested as if the entity stood dx, dy from where it is, which lets a caller try a
    // move before making it. The others are tested where they were last filed.
    Rect r = box(e).moved(dx, dy);
    if (r.empty()) return;
    // The grid may hand over the same entity more than once. A fresh stamp per search marks those
    // already taken, with no set to build or clear.
    uint32_t stamp = ++stamp_;
    grid_.visit(r, member_of(cls), [&](const GridEntry& g) {
        if (!r.overlaps(g.entity->box_)) return;
        Entity& o = *g.entity;
        if (o.stamp_ == stamp) return;
        o.stamp_ = stamp;
        if (&o != &e && o.active_ && o.has_box_) out.push_back(&o);
    });
    // Oldest first, so the outcome does not depend on how the grid stores them.
    std::sort(out.begin(), out.end(), [](const Entity* a, const Entity* b) { return a->serial < b->serial; });
}

Entity* World::meeting(const Entity& e, double dx, double dy, KindId cls) {
    if (!has_box(e)) return nullptr;
    Rect r = box(e).moved(dx, dy);
    if (r.empty()) return nullptr;
    Entity* best = nullptr;
    // The oldest match wins. Seeing an entity twice cannot change that, so no stamp is needed.
    grid_.visit(r, member_of(cls), [&](const GridEntry& g) {
        if (!r.overlaps(g.entity->box_)) return;
        Entity& o = *g.entity;
        if (&o == &e || !o.active_ || !o.has_box_) return;
        if (!best || o.serial < best->serial) best = &o;
    });
    return best;
}

bool World::meets(const Entity& e, double dx, double dy, KindId cls) {
    if (!has_box(e)) return false;
    Rect r = box(e).moved(dx, dy);
    if (r.empty()) return false;
    // A yes or no needs no oldest match, so the first hit settles it.
    return grid_.any(r, member_of(cls), [&](const GridEntry& g) {
        if (!r.overlaps(g.entity->box_)) return false;
        const Entity& o = *g.entity;
        return &o != &e && o.active_ && o.has_box_;
    });
}

Entity* World::at_point(double x, double y, KindId cls) {
    Entity* best = nullptr;
    grid_.visit({x, y, x, y}, member_of(cls), [&](const GridEntry& g) {
        if (!g.entity->box_.contains(x, y)) return;
        Entity& o = *g.entity;
        if (!o.active_ || !o.has_box_) return;
        if (!best || o.serial < best->serial) best = &o;
    });
    return best;
}

Entity* World::in_rect(const Rect& r, KindId cls, const Entity* except) {
    // An empty rectangle meets nothing. Otherwise the oldest active entity overlapping it is
    // returned, leaving out `except`, which may be null.
    if (r.empty()) return nullptr;
    Entity* best = nullptr;
    grid_.visit(r, member_of(cls), [&](const GridEntry& g) {
        if (!r.overlaps(g.entity->box_)) return;
        Entity& o = *g.entity;
        if (&o == except || !o.active_ || !o.has_box_) return;
        if (!best || o.serial < best->serial) best = &o;
    });
    return best;
}

Entity* World::nearest(double x, double y, KindId cls) {
    Entity* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    for (KindId k : kinds_.members(cls)) {
        for (uint32_t s : by_kind_[k]) {
            Entity* e = slots_[s].get();
            if (!e->active_) continue;
            // Measured between positions, not boxes, and left squared because only the comparison
            // matters. Equal distances go to the older entity, so the order of the member kinds
            // has no say.
            double d = (e->x - x) * (e->x - x) + (e->y - y) * (e->y - y);
            if (d < best_d || (d == best_d && best && e->serial < best->serial)) {
                best = e;
                best_d = d;
            }
        }
    }
    return best;
}

double World::box_distance(const Entity& a, const Entity& b) const {
    Rect p = box_or_point(a), q = box_or_point(b);
    // The gap along each axis, 0 where the boxes overlap on it. A box ending at x 10 and one
    // starting at 13 are 3 apart; with a vertical gap of 4 the distance is 5.
    double dx = std::max({0.0, q.left - p.right, p.left - q.right});
    double dy = std::max({0.0, q.top - p.bottom, p.top - q.bottom});
    return std::hypot(dx, dy);
}

// --- The frame loop ------------------------------------------------------------------------------
//
// Every frame runs these phases in this order. Entities created during a phase take part from the
// next phase on; an entity deactivated or removed during a phase is skipped when its turn comes.

void World::measure_rate() {
    int64_t now = clock_->micros();
    // Skipped for the first frame and when the clock has not moved on, which would divide by zero.
    if (last_frame_us_ >= 0 && now > last_frame_us_)
        fps_real_ = 1e6 / static_cast<double>(now - last_frame_us_);
    last_frame_us_ = now;
    if (second_start_us_ < 0) second_start_us_ = now;
    ++frames_this_second_;
    // fps_ is a count of whole frames, renewed once a second, where fps_real_ follows the time of
    // the latest frame.
    if (now - second_start_us_ >= 1000000) {
        fps_ = frames_this_second_;
        frames_this_second_ = 0;
        second_start_us_ = now;
    }
}

void World::step_frame() {
    measure_rate();
    // The filters may change the raw input before it becomes this frame's state, so what they do
    // is seen by the phases below.
    for (auto& f : input_filters_) f(*this, raw_input_);
    input_.advance(raw_input_, key_regions_);
    for (auto& f : before_frame_) f(*this);
    if (dialogs_) {
        DialogAnswer answer;
        while (dialogs_->next_answer(answer)) deliver_dialog_answer(answer);
    }
    compact_active();
    for (uint32_t s : active_) {
        Entity& e = *slots_[s];
        // Noted before the phases that move things, so a handler can compare where the entity is
        // with where it began the frame.
        e.xprevious = e.x;
        e.yprevious = e.y;
    }
    run_phase(&Handlers::begin_step, does_begin_step);
    run_timers();
    run_pointer_events();
    run_phase(&Handlers::step, does_step);
    run_motion();
    run_contacts();
    run_phase(&Handlers::end_step, does_end_step);
    // The animation moves on after the end step, so the frame an entity is drawn with is the one its
    // end step saw plus its speed; an animation that wraps fires its animation end here, before drawing.
    run_animation();
    update_view();
    if (draw_enabled) draw();
    ++frame_;
    // Removals and room changes come last, when no phase is walking the lists any more.
    end_of_frame();
}

void World::run_phase(Phase which, Does does) {
    walk_active(does, [&](Entity& e) {
        // Looked up at its turn, because an earlier handler in this phase may have changed the
        // entity's kind.
        Handler h = kinds_.get(e.kind).on.*which;
        if (!h) return;
        h(*this, e);
        // Refiled right after its handler, so entities whose turn comes later find it where it now
        // stands.
        if (e.alive_) refile(e);
    });
}

void World::run_timers() {
    walk_active(does_timers, [&](Entity& e) {
        if (!kinds_.has_timers(e.kind)) return;
        // Checked before each timer, as the handler of an earlier one may have removed the entity
        // or put it to sleep. Timers stand still while an entity sleeps.
        for (int t = 0; t < kTimerCount && e.active(); ++t) {
            int& timer = e.timer[static_cast<size_t>(t)];
            // Zero or less means the timer is off. One set to 3 before this phase counts 2, 1 and
            // fires in the third frame.
            if (timer <= 0 || --timer > 0) continue;
            // Switched off before the handler, so the handler can set it again. Its own timer then
            // counts from the next frame, but one with a higher number is still to come in this
            // loop.
            timer = -1;
            if (Handler h = kinds_.get(e.kind).on.timer[static_cast<size_t>(t)]) {
                h(*this, e);
                if (e.alive_) refile(e);
            }
        }
    });
}

void World::run_pointer_events() {
    bool pressed = input_.pointer_pressed(), held = input_.pointer_held(),
         released = input_.pointer_released();
    if (!pressed && !held && !released) return;
    // Taken once, so each entity is tested against the same point even if a handler moves the
    // view.
    double px = pointer_room_x(), py = pointer_room_y();
    walk_active(does_pointer, [&](Entity& e) {
        const Handlers& on = kinds_.get(e.kind).on;
        if (!on.pointer_pressed && !on.pointer_held && !on.pointer_released) return;
        if (!has_box(e) || !box(e).contains(px, py)) return;
        if (pressed && on.pointer_pressed) on.pointer_pressed(*this, e);
        // The press handler may have removed the entity or put it to sleep, so it is checked again
        // before each further event.
        if (held && on.pointer_held && e.active()) on.pointer_held(*this, e);
        if (released && on.pointer_released && e.active()) on.pointer_released(*this, e);
        if (e.alive_) refile(e);
    });
}

void World::run_motion() {
    compact_active();
    // No handlers run in this loop, so the list cannot change and needs no special walk.
    for (uint32_t s : active_) {
        Entity& e = *slots_[s];
        if (e.friction != 0) {
            double sp = e.speed();
            if (sp != 0) {
                // Friction shortens the speed and keeps its direction: (3, 4) with friction 1 goes
                // from 5 to 4 and becomes (2.4, 3.2). Stopping at 0 keeps it from pushing the
                // entity backwards.
                double ns = std::max(0.0, sp - e.friction);
                e.hspeed *= ns / sp;
                e.vspeed *= ns / sp;
            }
        }
        if (e.gravity != 0) {
            // Measured like direction, so 270 pulls downwards. The pull is added before the move:
            // an entity at rest with gravity 0.5 falls 0.5 in its first frame and 1 in its second.
            double r = e.gravity_direction * kPi / 180;
            double gx = e.gravity * std::cos(r), gy = -e.gravity * std::sin(r);
            e.hspeed += std::fabs(gx) < 1e-12 ? 0 : gx;
            e.vspeed += std::fabs(gy) < 1e-12 ? 0 : gy;
        }
        if (e.hspeed != 0 || e.vspeed != 0) {
            e.x += e.hspeed;
            e.y += e.vspeed;
            refile(e);
        }
    }
}

void World::run_contacts() {
    std::vector<Entity*> found;
    // Every active entity is refiled at its turn, those with no contacts too: whatever another one
    // moved earlier in the frame is filed where it now stands before the rest look for it.
    walk_active([&](Entity& e) {
        if (kinds_.does(e.kind) & does_contacts) {
            for (const Contact& c : kinds_.get(e.kind).on.contacts) {
                if (!e.active()) break;
                // Searched anew for each contact, because the handlers of the one before may have
                // moved things. The pointers stay good while handlers remove entities, since the
                // memory is not freed before the end of the frame.
                all_meeting(e, 0, 0, c.with, found);
                for (Entity* o : found) {
                    if (!e.active()) break;
                    // An earlier handler may have removed this one or put it to sleep since the
                    // search.
                    if (o->active()) c.handler(*this, e, *o);
                }
            }
        }
        if (e.alive_) refile(e);
    });
}

void World::run_animation() {
    walk_active([&](Entity& e) {
        if (e.image_speed == 0 || !sprites_.valid(e.sprite)) return;
        const int n = sprites_.get(e.sprite).frame_count();
        if (n <= 0) return;
        // With 4 frames, index 3.5 and speed 1 give 4.5, which wraps to 0.5. Running backwards,
        // -0.5 becomes 3.5.
        double i = e.image_index + e.image_speed;
        bool wrapped = true;
        if (i >= n) {
            // Past the end by less than a round (always, for a speed under the frame count): the
            // subtraction is exact and gives what the remainder would.
            i = i < 2.0 * n ? i - n : std::fmod(i, n);
        } else if (i < 0) {
            i = std::fmod(i, n) + n;
            // An exact multiple, or a tiny negative rounded away by the addition, ends up at n
            // itself, which is no frame.
            if (i >= n) i = 0;
        } else {
            wrapped = false;
        }
        // Stored before the handler, which sees the wrapped index and may set another.
        e.image_index = i;
        if (!wrapped) return;
        if (Handler h = kinds_.get(e.kind).on.animation_end) h(*this, e);
    });
}

void World::update_view() {
    if (room_ < 0) return;
    // The followed entity is put in the middle, also while it sleeps. Once it is gone the view
    // stays where it is.
    if (const Entity* t = get(view_.follow)) {
        view_.left = t->x - view_.width / 2;
        view_.top = t->y - view_.height / 2;
    }
    // Held inside the room: following x 900 with a view 400 wide in a room 1000 wide asks for 700
    // and gets 600. In a room smaller than the view the limit is 0, so the view starts at the
    // room's edge.
    view_.left = std::clamp(view_.left, 0.0, std::max(0.0, room_width() - view_.width));
    view_.top = std::clamp(view_.top, 0.0, std::max(0.0, room_height() - view_.height));
}

void World::draw_self(const Entity& e) {
    if (!sprites_.valid(e.sprite)) return;
    const Sprite& s = sprites_.get(e.sprite);
    if (s.frame_count() == 0) return;
    SpriteDraw d;
    d.sprite = e.sprite;
    // The part after the point is animation progress: 2.9 shows frame 2. An index set past the end
    // wraps, so 5 of 4 frames shows frame 1.
    d.frame = static_cast<int>(std::floor(e.image_index)) % s.frame_count();
    d.x = e.x;
    d.y = e.y;
    d.xscale = e.xscale;
    d.yscale = e.yscale;
    d.blend = e.blend;
    d.alpha = e.alpha;
    canvas_->sprite(d);
}

bool World::drawn_before(uint32_t a, uint32_t b) const {
    const Entity& x = *slots_[a];
    const Entity& y = *slots_[b];
    // Serials differ between entities, so no two are ever equal here and sorting has just one
    // result.
    return x.depth != y.depth ? x.depth > y.depth : x.serial < y.serial;
}

void World::draw() {
    Canvas& c = *canvas_;
    // With no front end nothing is seen: the drawing handlers still run (some keep state), the
    // sprites and the room colour are left out.
    bool seen = canvas_ != &null_canvas_;
    // The first two drawing passes work in room coordinates, with the camera at the view's corner.
    c.begin_frame(view_.left, view_.top, view_.width, view_.height);
    c.set_camera(view_.left, view_.top);
    if (seen)
        c.fill_rect(view_.left, view_.top, view_.left + view_.width, view_.top + view_.height,
                    room().background_colour, 1);
    // Deeper first, older first among equals. The order is kept from frame to frame and sorted again
    // only when a depth changed or entities woke up.
    compact_active();
    // The visible ones in drawing order. Unseen, only the entities with a drawing handler have
    // anything to do: they alone are put in order, until a kind changes under the passes, which may
    // give any one a handler; from then on every entity takes its turn.
    auto& order = scratch_found_;
    auto everyone = [&] {
        auto in_order = [&] {
            // Gathers the visible entities while checking that each belongs after the one before.
            // At the first that does not it gives up, and the caller sorts and gathers again.
            order.clear();
            int depth = std::numeric_limits<int>::max();
            uint64_t serial = 0;
            for (uint32_t s : depth_order_) {
                Entity* e = slots_[s].get();
                if (e->depth > depth || (e->depth == depth && e->serial < serial))
                    return false;  // a depth changed
                depth = e->depth;
                serial = e->serial;
                if (e->visible) order.push_back(e);
            }
            return true;
        };
        if (!in_order()) {
            std::sort(depth_order_.begin(), depth_order_.end(),
                      [&](uint32_t a, uint32_t b) { return drawn_before(a, b); });
            in_order();
        }
    };
    bool only_busy = !seen;
    if (seen) {
        everyone();
    } else {
        // The drawing kinds' list is in creation order: sorting by depth alone, keeping the order of
        // equals, gives deeper first and older first.
        order.clear();
        for (uint32_t s : phase_list(does_drawing)) {
            if (Entity* e = slots_[s].get(); e->visible) order.push_back(e);
        }
        auto deeper = [](const Entity* a, const Entity* b) { return a->depth > b->depth; };
        if (!std::is_sorted(order.begin(), order.end(), deeper))
            std::stable_sort(order.begin(), order.end(), deeper);
    }
    auto turn = [&](Entity* e, Handler Handlers::*which, bool draw_sprite_by_default) {
        // A handler earlier in the drawing may have removed the entity or put it to sleep. The
        // pointer is still good, as slots are not freed until the end of the frame.
        if (!e->active()) return;
        Handler h = kinds_.get(e->kind).on.*which;
        if (h) {
            h(*this, *e);
        } else if (draw_sprite_by_default && seen) {
            draw_self(*e);
        }
    };
    auto pass = [&](Handler Handlers::*which, bool draw_sprite_by_default) {
        if (!only_busy) {
            for (Entity* e : order) turn(e, which, draw_sprite_by_default);
            return;
        }
        uint64_t changes = kind_changes_;
        for (size_t i = 0; i < order.size(); ++i) {
            Entity* e = order[i];
            turn(e, which, draw_sprite_by_default);
            if (kind_changes_ != changes) {
                // Every visible entity from now on; the rest of this pass takes those after this one.
                only_busy = false;
                everyone();
                // The new order may hold entities that were not in the old one, so the old index
                // means nothing; the pass goes on from where this entity now stands.
                auto next = std::find(order.begin(), order.end(), e);
                if (next != order.end()) ++next;
                for (; next != order.end(); ++next) turn(*next, which, draw_sprite_by_default);
                return;
            }
        }
    };
    // Each pass goes through all the entities before the next begins, so what draw_end adds lies
    // over what draw made. The first pass alone falls back to the plain sprite.
    pass(&Handlers::draw, true);
    pass(&Handlers::draw_end, false);
    c.set_shader(false);
    // From here on coordinates are those of the screen: draw_screen and the overlays do not move
    // with the view, and the overlays come on top.
    c.set_camera(0, 0);
    pass(&Handlers::draw_screen, false);
    for (auto& f : screen_overlays_) f(*this);
    c.end_frame();
}

void World::end_of_frame() {
    // Frees what the frame removed before a new room starts filling slots.
    flush_removed();
    if (pending_restart_) {
        pending_restart_ = false;
        // A restart wins over a room change asked for in the same frame. Following and key regions
        // are dropped as well, so the first room starts without them.
        pending_room_ = -1;
        view_.follow = kNoEntity;
        key_regions_.clear();
        enter_room(first_room_, true);
    } else if (pending_room_ >= 0) {
        int next = pending_room_;
        // Cleared before entering, so a goto_room from the new room's own start-up code is kept
        // and carried out at the end of the next frame.
        pending_room_ = -1;
        enter_room(next, false);
    }
    // Start-up handlers may have destroyed entities; their slots are freed before the next frame
    // begins.
    flush_removed();
}

}  // namespace engine
