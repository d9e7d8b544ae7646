#pragma once
// The game's mixer: named sound buffers, the copies of them now playing, and one frame of mixed
// samples per call. It runs the same with or without an audio device: without one it only moves
// the copies along, so what is playing never depends on whether anyone is listening.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/synth.h"

namespace engine {

class Mixer final : public Audio {
public:
    // More copies than this at once (a shower of coins) drop the oldest one-shot.
    static constexpr size_t kMaxVoices = 32;

    // Adds or replaces a sound. Replacing stops the copies of the old one.
    void add(std::string name, std::vector<int16_t> samples);
    // Adds a sound of `length` samples that `make` renders on a thread of its own, started with the
    // first frame mixed and giving way to the frames (so that a long one, the music, neither holds up
    // the start nor slows the first frames). Its copies start, move on and end by that length whether or not
    // the samples are there yet, so what plays never depends on how fast they were made; until they are, a
    // copy is heard as silence. Asking for the samples waits for them (starting the thread if need be). A
    // mixer that ends first asks `make` to stop through the token and waits for it.
    using Maker = std::function<std::vector<int16_t>(std::stop_token)>;
    void add_later(std::string name, size_t length, Maker make);
    bool has(std::string_view sound) const;
    // Length in samples at the normal rate; 0 for an unknown sound.
    size_t length(std::string_view sound) const;
    // The sound's buffer; null for an unknown sound.
    const std::vector<int16_t>* samples(std::string_view sound) const;

    // Unknown names are ignored.
    void play(std::string_view sound, bool loop) override;
    void stop(std::string_view sound) override;
    bool is_playing(std::string_view sound) const override;
    // The rate belongs to the sound: it holds for the copies playing now and for those started later.
    void set_pitch(std::string_view sound, double pitch) override;
    double pitch(std::string_view sound) const;
    // The sound is music: the music volume applies to it, and the effects volume to the rest.
    void mark_music(std::string_view sound);
    void set_volumes(double music, double effects) override;
    void set_master_gain(double gain) override;
    double master_gain() const override { return master_gain_; }
    // Makes round(seconds * 44100) samples, carrying the fraction over to the next call so frames of
    // any length add up to the right number of samples in the long run.
    void advance_frame(double seconds, std::vector<int16_t>* out) override;

    size_t voice_count() const { return voices_.size(); }

private:
    // A sound still being made: its thread writes `samples` and then sets `done`; they are read
    // once the thread has been joined.
    struct Making {
        Maker make;  // until the thread is started
        std::vector<int16_t> samples;
        std::atomic<bool> done{false};
        std::jthread worker;
    };
    struct Sound {
        std::vector<int16_t> samples;
        size_t length = 0;  // the samples' count, known before a sound made later is there
        double pitch = 1;
        std::unique_ptr<Making> making;  // null once the samples are here
        bool music = false;
    };
    struct Voice {
        Sound* sound;    // an entry of `sounds_`; map entries do not move
        double pos = 0;  // in samples of the sound
        bool loop = false;
    };

    Sound* find(std::string_view sound);
    const Sound* find(std::string_view sound) const;
    // The sound with its samples, waiting for them if they are still being made.
    Sound* ready(std::string_view sound) const;
    // Takes the samples in from the thread that made them, if it is done (or, with `wait`, once it is).
    static void take(Sound& s, bool wait);
    static void start_making(Making& m);
    void start_making();

    // Mutable so that asking for a sound's samples may take them in from the thread that made them.
    mutable std::map<std::string, Sound, std::less<>> sounds_;
    std::vector<Voice> voices_;
    std::vector<float> mix_;  // kept between frames to spare the allocation
    double master_gain_ = 1;
    double music_volume_ = 1, effects_volume_ = 1;
    double time_samples_ = 0;      // the running total of seconds given, in samples
    int64_t samples_made_ = 0;     // samples accounted for so far
    bool started_making_ = false;  // the sounds made later are being made
};

}  // namespace engine
