#pragma once
// The game's mixer: named sound buffers, the copies of them now playing, and one frame of mixed
// samples per call. It runs the same with or without an audio device: without one it only moves
// the copies along, so what is playing never depends on whether anyone is listening.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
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
    void set_master_gain(double gain) override;
    double master_gain() const override { return master_gain_; }
    // Makes round(seconds * 44100) samples, carrying the fraction over to the next call so frames of
    // any length add up to the right number of samples in the long run.
    void advance_frame(double seconds, std::vector<int16_t>* out) override;

    size_t voice_count() const { return voices_.size(); }

private:
    struct Sound {
        std::vector<int16_t> samples;
        double pitch = 1;
    };
    struct Voice {
        Sound* sound;    // an entry of `sounds_`; map entries do not move
        double pos = 0;  // in samples of the sound
        bool loop = false;
    };

    Sound* find(std::string_view sound);
    const Sound* find(std::string_view sound) const;

    std::map<std::string, Sound, std::less<>> sounds_;
    std::vector<Voice> voices_;
    std::vector<float> mix_;  // kept between frames to spare the allocation
    double master_gain_ = 1;
    double time_samples_ = 0;   // the running total of seconds given, in samples
    int64_t samples_made_ = 0;  // samples accounted for so far
};

}  // namespace engine
