#pragma once
// The world runs one room at a time, a frame at a time. `step_frame` is the frame loop; read it first.
#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/clock.h"
#include "engine/dialogs.h"
#include "engine/entity.h"
#include "engine/game_service.h"
#include "engine/input.h"
#include "engine/kind.h"
#include "engine/random.h"
#include "engine/room.h"
#include "engine/spatial_grid.h"
#include "engine/sprite.h"

namespace engine {

// What the game keeps beside the entities (its global values); the engine only holds it.
struct WorldData {
    virtual ~WorldData() = default;
};

struct View {
    double left = 0, top = 0;
    double width = 1200, height = 720;
    EntityId follow = kNoEntity;  // the view is centred on it and kept inside the room
};

class World {
public:
    World(const KindTable& kinds, const SpriteBank& sprites);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Services -------------------------------------------------------------------------------
    const KindTable& kinds() const { return kinds_; }
    const SpriteBank& sprites() const { return sprites_; }
    SpriteId sprite(std::string_view name) const { return sprites_.find(name); }
    void set_canvas(Canvas* c) { canvas_ = c ? c : &null_canvas_; }
    Canvas& canvas() { return *canvas_; }
    void set_audio(Audio* a);
    Audio& audio() { return *audio_; }
    void set_clock(Clock* c) { clock_ = c ? c : &system_clock_; }
    const Clock& clock() const { return *clock_; }
    Random& random() { return random_; }
    template <class T>
    T& data() {
        return static_cast<T&>(*data_);
    }
    void set_data(std::unique_ptr<WorldData> d) { data_ = std::move(d); }

    // --- Input ----------------------------------------------------------------------------------
    // The devices' state for the next frame.
    void set_raw_input(const RawInput& raw) { raw_input_ = raw; }
    const RawInput& raw_input() const { return raw_input_; }  // the devices' state of this frame
    // Sees, and may change, the devices' state at the start of every frame, before it is read.
    void add_input_filter(std::function<void(World&, RawInput&)> f) {
        input_filters_.push_back(std::move(f));
    }
    // The next frame reads its input as a world's first frame does: whatever is held was just pressed.
    void forget_input() { input_ = InputState(); }
    const InputState& input() const { return input_; }
    void add_key_region(Key key, const Rect& window_rect) { key_regions_.push_back({key, window_rect}); }
    void clear_key_regions() { key_regions_.clear(); }
    const std::vector<KeyRegion>& key_regions() const { return key_regions_; }
    // A tap at a room position, made in this frame (it comes up in the next): what a key pressing a
    // focused button does. Call it before the pointer events of the frame (a before-frame hook).
    void tap(double room_x, double room_y);
    // The pointer in room coordinates (the view maps the 1200 by 720 window onto the room).
    double pointer_room_x() const;
    double pointer_room_y() const;

    // Hands an answered asynchronous prompt to every active entity with a dialog handler.
    void deliver_dialog_answer(const DialogAnswer& answer);
    const DialogAnswer& dialog_answer() const { return dialog_answer_; }
    void set_dialogs(Dialogs* d) { dialogs_ = d; }
    Dialogs* dialogs() { return dialogs_; }  // null when there is no front end
    // The platform's game service (achievements and leaderboards); null when there is none.
    void set_game_service(GameService* s) { game_service_ = s; }
    GameService* game_service() { return game_service_; }

    // --- Rooms ----------------------------------------------------------------------------------
    int add_room(RoomDef room);
    // Puts another definition in the place of a room of the order (a room file being tried out).
    void replace_room(int index, RoomDef room) { rooms_[static_cast<size_t>(index)] = std::move(room); }
    int room_count() const { return static_cast<int>(rooms_.size()); }
    int find_room(std::string_view name) const;  // -1 when unknown
    const RoomDef& room_def(int index) const { return rooms_[static_cast<size_t>(index)]; }
    const RoomDef& room() const { return rooms_[static_cast<size_t>(room_)]; }
    int room_index() const { return room_; }
    double room_width() const { return room().width; }
    double room_height() const { return room().height; }
    int frame_rate() const { return room().frame_rate; }
    // Runs at every start of the game, before the first room's placed entities are created: the
    // place to create the entities that live through the whole run.
    void set_game_start(std::function<void(World&)> f) { game_start_ = std::move(f); }
    // Runs at every entry into a room, before the game-start hook (at a start of the game) and the
    // room's placed entities.
    void add_room_entry(std::function<void(World&)> f) { room_entries_.push_back(std::move(f)); }
    // Begins the game in the given room (the first of the order by default); a restart of the game
    // comes back to it.
    void start(int first_room = 0);
    // Room changes take effect at the end of the frame in which they are asked for.
    void goto_room(int index);
    void goto_next_room() { goto_room(room_ + 1); }
    void goto_previous_room() { goto_room(room_ - 1); }
    void restart_room() { goto_room(room_); }
    // Everything ends, persistent entities too, and the game begins again from its first room.
    void restart_game();
    bool room_change_pending() const { return pending_room_ >= 0 || pending_restart_; }

    // --- Entities -------------------------------------------------------------------------------
    // Creates an entity and runs its creation handler at once. The reference stays valid until the
    // end of the frame even if the entity is removed meanwhile.
    Entity& create(KindId kind, double x, double y);
    // As `create`, with the room file's properties applied before the creation handler runs.
    Entity& create_placed(const Placement& p);
    // Runs the destruction handler, then the entity is gone from every query at once.
    void destroy(Entity& e);
    // Turns the entity into another kind in place: position, animation frame and every field are
    // kept, the sprite and mask become the new kind's (where it has them), and the new kind's
    // creation handler runs at once.
    void change_kind(Entity& e, KindId kind);
    Entity* get(EntityId id);
    const Entity* get(EntityId id) const;
    bool exists(EntityId id) const { return get(id) != nullptr; }

    // Active members of a kind or class, in creation order. Removing entities inside `f` is safe.
    template <class F>
    void for_each(KindId cls, F&& f) {
        std::vector<uint32_t> slots;
        collect(cls, slots);
        for (uint32_t s : slots) {
            Entity* e = slots_[s].get();
            if (e && e->active()) f(*e);
        }
    }
    int count(KindId cls) const;      // active members
    int count_all(KindId cls) const;  // members, active or not
    // Entities of exactly this kind, active or not; members of nested kinds do not count.
    int count_of_kind(KindId kind) const { return static_cast<int>(by_kind_[kind].size()); }
    bool any(KindId cls) const;        // an active member exists
    Entity* first(KindId cls);         // the oldest active member
    Entity* first_member(KindId cls);  // the oldest member, active or not (a paused or frozen one too)
    int active_count() {
        compact_active();
        return static_cast<int>(active_.size());
    }
    int entity_count() const { return alive_count_; }
    // Someone moved `e` other than in its own handlers or the engine's motion: refile it.
    void moved(Entity& e) { refile(e); }

    // --- Activation -----------------------------------------------------------------------------
    // A deactivated entity runs no handler and no timer, is not drawn and is found by no query.
    void deactivate_all(const Entity* except);
    void activate_region(const Rect& r);
    void activate_kind(KindId cls);
    void activate_all();
    void set_active(Entity& e, bool on);
    // An activity window: afterwards exactly these are awake: `keep` (left as it is), whatever lies
    // in `r` (found as `activate_region` finds it) and the members of `classes`; everything else
    // sleeps. The same as `deactivate_all(keep)`, `activate_region(r)` and `activate_kind` of each
    // class, but a window that slides along a little each frame costs the columns it entered and
    // left, and what changed meanwhile, not the whole region again.
    void keep_awake(const Rect& r, const Entity* keep, std::initializer_list<KindId> classes);

    // --- Collision ------------------------------------------------------------------------------
    bool has_box(const Entity& e) const;
    Rect box(const Entity& e) const;  // the collision box where the entity stands
    // The first active member of `cls` (the oldest) that the entity's box, moved by (dx, dy), overlaps;
    // the entity itself never counts.
    Entity* meeting(const Entity& e, double dx, double dy, KindId cls);
    // Whether any is met: the same test, stopping at the first member found.
    bool meets(const Entity& e, double dx, double dy, KindId cls);
    void all_meeting(const Entity& e, double dx, double dy, KindId cls, std::vector<Entity*>& out);
    Entity* at_point(double x, double y, KindId cls);
    Entity* in_rect(const Rect& r, KindId cls, const Entity* except = nullptr);
    Entity* nearest(double x, double y, KindId cls);  // by origin, ties to the oldest
    // 0 when the boxes touch or overlap, otherwise the shortest distance between them.
    double box_distance(const Entity& a, const Entity& b) const;

    // --- Frame ----------------------------------------------------------------------------------
    // Runs before the begin step of every frame (network events are delivered here).
    void add_before_frame(std::function<void(World&)> f) { before_frame_.push_back(std::move(f)); }
    // Draws last in the screen-space layer of every drawn frame, over every entity.
    void add_screen_overlay(std::function<void(World&)> f) { screen_overlays_.push_back(std::move(f)); }
    void step_frame();
    long frame() const { return frame_; }
    // Frames run in the last whole second, and the rate the last frame's length alone would give.
    int fps() const { return fps_; }
    double fps_real() const { return fps_real_; }
    View& view() { return view_; }
    const View& view() const { return view_; }
    // Off: nothing is drawn in the frames that follow, and the screen keeps its last picture (the
    // frame skipper turns it off every other frame on slow devices). Every room starts with it on.
    bool draw_enabled = true;
    // Draws the sprite of the entity as it stands.
    void draw_self(const Entity& e);

private:
    using Phase = Handler Handlers::*;
    void measure_rate();
    void run_phase(Phase which, Does does);
    void run_timers();
    void run_pointer_events();
    void run_motion();
    void run_contacts();
    void run_animation();
    void update_view();
    void draw();
    void end_of_frame();
    void enter_room(int index, bool game_start);
    Entity& spawn(KindId kind, double x, double y);
    void run_create(Entity& e);
    void remove_now(Entity& e, bool run_destroy);
    void flush_removed();
    void snapshot_active(std::vector<uint32_t>& out);
    // Calls f(Entity&) for the active entities as they stood when the walk began, in creation order,
    // skipping any that is no longer active when its turn comes.
    template <class F>
    void walk_active(F&& f) {
        std::vector<uint32_t> slots;
        slots.swap(scratch_phase_);  // a walk inside a walk gets a list of its own
        snapshot_active(slots);
        for (uint32_t s : slots) {
            Entity* e = slots_[s].get();
            if (e && e->active()) f(*e);
        }
        slots.swap(scratch_phase_);
    }
    // The same walk for a phase only some kinds take part in (`wanted`, `Does` bits): the entities
    // whose kind has none of them are passed over without a look. An entity that changes kind during
    // the walk may gain a handler, so from then on the walk looks at every entity again; `f` checks
    // the handler of the kind the entity has when its turn comes.
    template <class F>
    void walk_active(Does wanted, F&& f) {
        std::vector<uint32_t> all, some;
        all.swap(scratch_phase_);
        some.swap(scratch_some_);
        snapshot_active(all);
        some = phase_list(wanted);
        uint64_t changes = kind_changes_;
        for (size_t i = 0; i < some.size(); ++i) {
            Entity* e = slots_[some[i]].get();
            if (!e) continue;
            uint64_t serial = e->serial;
            if (e->active()) f(*e);
            if (kind_changes_ != changes) {
                // Everything after this entity, in creation order, as the plain walk would see it.
                auto rest = std::upper_bound(all.begin(), all.end(), serial,
                                             [&](uint64_t v, uint32_t s) { return v < slots_[s]->serial; });
                for (; rest != all.end(); ++rest) {
                    Entity* o = slots_[*rest].get();
                    if (o && o->active()) f(*o);
                }
                break;
            }
        }
        all.swap(scratch_phase_);
        some.swap(scratch_some_);
    }
    void compact_active();
    bool drawn_before(uint32_t a, uint32_t b) const;  // deeper first, then older
    // The window's own activation, which needs no second look.
    void settle(Entity& e, bool awake);
    // Something the window decided may no longer hold for `e`: it is looked at in the next call.
    void recheck(Entity& e);
    void collect(KindId cls, std::vector<uint32_t>& out) const;
    Rect box_or_point(const Entity& e) const;
    void refile(Entity& e) {
        if (e.c0_ >= 0 && e.x == e.filed_x_ && e.y == e.filed_y_ && e.xscale == e.filed_xscale_ &&
            e.yscale == e.filed_yscale_ && e.sprite == e.filed_sprite_ && e.mask == e.filed_mask_)
            return;  // nothing the box depends on has changed since it was filed
        refile_changed(e);
    }
    void refile_changed(Entity& e);
    Entity* best_of(std::vector<Entity*>& found);
    // The grid's kind filter for a class test.
    auto member_of(KindId cls) const {
        return [this, cls](KindId k) { return kinds_.is_a(k, cls); };
    }

    const KindTable& kinds_;
    const SpriteBank& sprites_;
    NullCanvas null_canvas_;
    Canvas* canvas_ = &null_canvas_;
    std::unique_ptr<Audio> silent_audio_;
    Audio* audio_ = nullptr;
    SystemClock system_clock_;
    const Clock* clock_ = &system_clock_;
    Random random_;
    std::unique_ptr<WorldData> data_;

    Dialogs* dialogs_ = nullptr;
    GameService* game_service_ = nullptr;
    DialogAnswer dialog_answer_;
    RawInput raw_input_;
    InputState input_;
    std::vector<KeyRegion> key_regions_;

    std::vector<RoomDef> rooms_;
    int room_ = -1;
    int first_room_ = 0;
    int pending_room_ = -1;
    bool pending_restart_ = false;
    std::function<void(World&)> game_start_;
    std::vector<std::function<void(World&)>> before_frame_;
    std::vector<std::function<void(World&)>> room_entries_;
    std::vector<std::function<void(World&, RawInput&)>> input_filters_;
    std::vector<std::function<void(World&)>> screen_overlays_;

    std::vector<std::unique_ptr<Entity>> slots_;
    std::vector<uint32_t> generations_;
    std::vector<uint32_t> free_slots_;
    std::vector<uint32_t> order_;                 // every live slot, in creation order
    std::vector<std::vector<uint32_t>> by_kind_;  // live slots of each kind, in creation order
    // The active entities in creation order. Deactivation only clears an entity's flag; the list
    // drops it, and takes in the entities activated meanwhile (`added_`), when it is next walked.
    // A window rebuilt every frame therefore costs what is in it, with no sort of the whole list.
    std::vector<uint32_t> active_;
    std::vector<uint32_t> added_;
    bool active_dirty_ = false;
    std::vector<uint32_t> removed_;  // removed this frame, freed at its end
    // The active entities again, deeper first and older first among equals (sorted again only when a
    // depth changed), so drawing needs no sort of its own each frame.
    std::vector<uint32_t> depth_order_;
    // The last activity window, while what it decided still holds but for the entities in `recheck_`
    // (woken or put to sleep by someone else, created, changed kind, or moved across its edge).
    Rect window_;
    bool window_valid_ = false;
    EntityId window_keep_;
    std::vector<KindId> window_classes_;
    std::vector<EntityId> recheck_;
    uint32_t window_epoch_ = 1;
    uint64_t next_serial_ = 1;
    int alive_count_ = 0;
    SpatialGrid grid_;
    mutable uint32_t stamp_ = 0;
    std::vector<uint32_t> scratch_phase_, scratch_some_;
    // The active list again, one list for each phase: the entities whose kind has that phase's
    // handler. Made again when the active list or a kind changes.
    const std::vector<uint32_t>& phase_list(Does phase);
    static constexpr int kPhaseLists = 6;
    std::array<std::vector<uint32_t>, kPhaseLists> phase_lists_;
    bool phase_lists_valid_ = false;
    uint64_t kind_changes_ = 0;  // counts `change_kind`, so a walk can tell that kinds changed under it
    std::vector<Entity*> scratch_found_;

    View view_;
    long frame_ = 0;
    int fps_ = 0;
    double fps_real_ = 0;
    int64_t last_frame_us_ = -1, second_start_us_ = -1;
    int frames_this_second_ = 0;
};

}  // namespace engine
