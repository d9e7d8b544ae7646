/*
 * Keeps named sounds and the copies of them now playing, and mixes those copies into 16-bit
 * samples frame by frame. Sounds rendered on worker threads pass through a Making record: the
 * worker fills it, and take() joins the worker and moves the samples into the sound. The frame
 * loop only polls for this, while a request for the samples blocks. Voices point straight at
 * entries of the sound map, so an entry is changed in place and never erased.
 */
#include "engine/mixer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A sound made later must not slow the frames (the music's first frames come while it is made): its
// thread gives way to them. Only a little way, so that whatever waits for it is not kept long by
// the rest of a busy machine. (A priority set for the calling thread is that thread's alone here.)
constexpr int kMakerNiceness = 10;
void give_way() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kMakerNiceness); }
}  // namespace

Mixer::Sound* Mixer::find(std::string_view sound) {
    auto it = sounds_.find(sound);
    return it == sounds_.end() ? nullptr : &it->second;
}

const Mixer::Sound* Mixer::find(std::string_view sound) const {
    auto it = sounds_.find(sound);
    return it == sounds_.end() ? nullptr : &it->second;
}

void Mixer::start_making(Making& m) {
    if (!m.make) return;
    // The thread holds a reference to `m`, so the record must keep its address while the thread
    // runs. It lives behind a unique_ptr, which may change hands without moving it.
    m.worker = std::jthread([&m, make = std::move(m.make)](std::stop_token stop) {
        give_way();
        m.samples = make(stop);
        // The release store comes after the samples are written and pairs with the acquire load in
        // take(), so a frame that sees the flag also sees them.
        m.done.store(true, std::memory_order_release);
    });
    // An empty `make` marks the thread as started, so a second call returns at the top.
    m.make = nullptr;
}

void Mixer::start_making() {
    for (auto& [name, sound] : sounds_) {
        if (sound.making) start_making(*sound.making);
    }
}

void Mixer::take(Sound& s, bool wait) {
    if (!s.making) return;
    // A sound asked for before the first frame has no thread yet; without this there would be
    // nothing to join.
    if (wait) start_making(*s.making);
    if (!wait && !s.making->done.load(std::memory_order_acquire)) return;
    s.making->worker.join();
    s.samples = std::move(s.making->samples);
    s.making.reset();
    // The copies move by the length given at the start: samples of another count are cut or padded.
    s.samples.resize(s.length, 0);
}

Mixer::Sound* Mixer::ready(std::string_view sound) const {
    auto it = sounds_.find(sound);
    if (it == sounds_.end()) return nullptr;
    take(it->second, true);
    return &it->second;
}

void Mixer::add(std::string name, std::vector<int16_t> samples) {
    if (Sound* old = find(name)) {
        // Copies of the old sound go first, as their positions refer to the old buffer. The entry
        // itself stays, and with it the pitch and the music mark.
        std::erase_if(voices_, [old](const Voice& v) { return v.sound == old; });
        // Destroying the record asks its thread to stop and joins it. The worker is declared last
        // in Making and so is destroyed first, while the buffer and flag it writes to still exist.
        old->making.reset();
        old->length = samples.size();
        old->samples = std::move(samples);
        return;
    }
    const size_t length = samples.size();
    sounds_.emplace(std::move(name), Sound{std::move(samples), length, 1.0, nullptr, false});
}

void Mixer::add_later(std::string name, size_t length, Maker make) {
    // Creates the entry, or empties the one already there along with its copies and any unfinished
    // rendering. The real length is set below.
    add(name, {});
    auto making = std::make_unique<Making>();
    making->make = std::move(make);
    if (started_making_) start_making(*making);
    Sound* s = find(name);
    s->length = length;
    s->making = std::move(making);
}

bool Mixer::has(std::string_view sound) const { return find(sound) != nullptr; }

size_t Mixer::length(std::string_view sound) const {
    const Sound* s = find(sound);
    return s ? s->length : 0;
}

const std::vector<int16_t>* Mixer::samples(std::string_view sound) const {
    const Sound* s = ready(sound);
    return s ? &s->samples : nullptr;
}

void Mixer::play(std::string_view sound, bool loop) {
    Sound* s = find(sound);
    // An empty sound never becomes a voice: the loop wrap in advance_frame() would divide by a
    // length of zero.
    if (!s || s->length == 0) return;
    if (loop &&
        std::any_of(voices_.begin(), voices_.end(), [s](const Voice& v) { return v.sound == s && v.loop; })) {
        return;
    }
    if (voices_.size() >= kMaxVoices) {
        // Voices stay in the order they were started, so the first one-shot found is the oldest.
        // If all of them loop, the oldest loop gives way.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        voices_.erase(oldest == voices_.end() ? voices_.begin() : oldest);
    }
    voices_.push_back({s, 0.0, loop});
}

void Mixer::stop(std::string_view sound) {
    const Sound* s = find(sound);
    if (!s) return;
    std::erase_if(voices_, [s](const Voice& v) { return v.sound == s; });
}

bool Mixer::is_playing(std::string_view sound) const {
    const Sound* s = find(sound);
    return s && std::any_of(voices_.begin(), voices_.end(), [s](const Voice& v) { return v.sound == s; });
}

void Mixer::set_pitch(std::string_view sound, double pitch) {
    Sound* s = find(sound);
    // Written as a negation so that NaN is turned away along with zero and negative rates.
    if (!s || !(pitch > 0)) return;
    s->pitch = std::min(pitch, 16.0);
}

double Mixer::pitch(std::string_view sound) const {
    const Sound* s = find(sound);
    return s ? s->pitch : 1.0;
}

void Mixer::set_master_gain(double gain) { master_gain_ = std::max(gain, 0.0); }

void Mixer::mark_music(std::string_view sound) {
    if (Sound* s = find(sound)) s->music = true;
}

void Mixer::set_volumes(double music, double effects) {
    // NaN fails both comparisons and becomes 0.
    auto unit = [](double v) { return v >= 0 && v <= 1 ? v : (v > 1 ? 1.0 : 0.0); };
    music_volume_ = unit(music);
    effects_volume_ = unit(effects);
}

void Mixer::advance_frame(double seconds, std::vector<int16_t>* out) {
    if (!started_making_) {
        started_making_ = true;
        start_making();
    }
    if (seconds > 0) time_samples_ += seconds * audio_sample_rate;
    // Rounding the running total, not each frame, keeps errors from adding up. At 44100 samples a
    // second, frames of 0.0101 s bring the total to 445.41, 890.82 and 1336.23, and so make 445,
    // 446 and 445 samples.
    const int64_t due = std::llround(time_samples_) - samples_made_;
    if (due <= 0) return;
    samples_made_ += due;
    const auto n = static_cast<size_t>(due);

    if (out) mix_.assign(n, 0.0f);
    // A copy moves on by n * rate in one step whether or not samples are made, so a silent run ends
    // its one-shots on exactly the frame a heard one does.
    for (Voice& v : voices_) {
        take(*v.sound, false);
        const std::vector<int16_t>& pcm = v.sound->samples;
        const auto len = static_cast<double>(v.sound->length);
        const double rate = v.sound->pitch;
        const double volume = v.sound->music ? music_volume_ : effects_volume_;
        if (out && volume > 0 && !v.sound->making) {
            for (size_t i = 0; i < n; ++i) {
                double p = v.pos + static_cast<double>(i) * rate;
                if (p >= len) {
                    if (!v.loop) break;
                    p = std::fmod(p, len);
                }
                const auto k = static_cast<size_t>(p);
                const double frac = p - static_cast<double>(k);
                const double a = pcm[k];
                // Blends linearly between neighbours: position 2.25 between samples of 100 and 200
                // gives 125. After the last sample a loop blends into its first one, and a
                // one-shot fades towards zero.
                const double b = k + 1 < pcm.size() ? pcm[k + 1] : (v.loop ? pcm[0] : 0);
                mix_[i] += static_cast<float>((a + (b - a) * frac) * volume);
            }
        }
        v.pos += static_cast<double>(n) * rate;
        // The remainder keeps the loop in phase: in a loop of 1000, a copy at 990 that moves on by
        // 20 continues at 10.
        if (v.loop && v.pos >= len) v.pos = std::fmod(v.pos, len);
    }
    std::erase_if(voices_,
                  [](const Voice& v) { return !v.loop && v.pos >= static_cast<double>(v.sound->length); });

    if (!out) return;
    for (float s : mix_) {
        const double v = std::round(s * master_gain_);
        // Overlapping copies can add up past the 16-bit range, so the sum is clamped only here,
        // after the gain. Samples are appended to `out`; what it already held stays.
        out->push_back(static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
    }
}

}  // namespace engine
