// Renders every sound of the game to WAV files for listening, and times the start-up rendering.
//   render_sounds [output folder]   (default: the current folder)
// Besides one file per sound it writes the music twice through (to hear the loop's seam) and once
// through the mixer at the star's pitch of 1.1.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/mixer.h"
#include "game/sound_bank.h"

namespace {

void put32(std::ofstream& f, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::ofstream& f, uint16_t v) {
    f.put(static_cast<char>(v & 0xff));
    f.put(static_cast<char>(v >> 8));
}

bool write_wav(const std::string& path, const std::vector<int16_t>& pcm) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, engine::audio_sample_rate);
    put32(f, engine::audio_sample_rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    for (int16_t s : pcm) put16(f, static_cast<uint16_t>(s));
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    engine::Mixer mixer;
    std::vector<std::string> errors;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = game::build_sound_bank(mixer, &errors);
    const auto t1 = std::chrono::steady_clock::now();
    mixer.length(game::Rarar_Ivevi);  // waits for the music
    const auto t2 = std::chrono::steady_clock::now();
    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("rendered the effects in %.1f ms (the start waits that long), the music %.1f ms later\n",
                ms(t1 - t0), ms(t2 - t1));
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!ok) return 1;

    for (std::string_view name : game::all_sounds) {
        // Play each sound alone through the mixer, frame by frame, as the game would hear it.
        engine::Mixer solo;
        game::build_sound_bank(solo);
        std::vector<int16_t> pcm;
        solo.play(name, false);
        while (solo.is_playing(name)) solo.advance_frame(1.0 / 60, &pcm);
        const std::string path = dir + "/" + std::string(name) + ".wav";
        if (!write_wav(path, pcm)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%-16s %7.3f s\n", std::string(name).c_str(),
                    static_cast<double>(mixer.length(name)) / engine::audio_sample_rate);
    }

    const double song_seconds =
        static_cast<double>(mixer.length(game::Rarar_Ivevi)) / engine::audio_sample_rate;
    std::vector<int16_t> twice, star;
    mixer.play(game::Rarar_Ivevi, true);
    while (static_cast<double>(twice.size()) < 2 * song_seconds * engine::audio_sample_rate) {
        mixer.advance_frame(1.0 / 60, &twice);
    }
    mixer.stop(game::Rarar_Ivevi);
    mixer.set_pitch(game::Rarar_Ivevi, 1.1);
    mixer.play(game::Rarar_Ivevi, true);
    for (int i = 0; i < 60 * 12; ++i) mixer.advance_frame(1.0 / 60, &star);
    return write_wav(dir + "/music_twice.wav", twice) && write_wav(dir + "/music_star.wav", star) ? 0 : 1;
}
