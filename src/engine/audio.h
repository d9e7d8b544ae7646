#pragma once
// The sound interface the game talks to. Sounds are named ("sfx_jump", "Rarar_Ivevi"); the mixer
// behind it is advanced once per frame by the game loop, so what is playing is a pure function of
// the frames run and the calls made: replays and tests see the same state as a player does.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Audio {
public:
    virtual ~Audio() = default;
    // Starts the sound from its beginning (another copy if it is already playing, unless it loops
    // and is playing already, in which case nothing changes).
    virtual void play(std::string_view sound, bool loop) = 0;
    virtual void stop(std::string_view sound) = 0;
    virtual bool is_playing(std::string_view sound) const = 0;
    // Playback rate of every playing copy of the sound (1 is normal, 1.1 a little higher).
    virtual void set_pitch(std::string_view sound, double pitch) = 0;
    virtual void set_master_gain(double gain) = 0;
    virtual double master_gain() const = 0;
    // The player's two volumes, each 0 (silent) to 1, under the master gain: one for the sounds
    // marked as music, one for every other sound.
    virtual void set_volumes(double /*music*/, double /*effects*/) {}
    // Advances the mix by one frame of the given length; the samples made are appended to `out`
    // (mono, signed 16 bit) when `out` is not null.
    virtual void advance_frame(double seconds, std::vector<int16_t>* out) = 0;
};

}  // namespace engine
