// The synthesiser, its track notation, the mixer and the game's sound bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/mixer.h"
#include "engine/synth.h"
#include "game/sound_bank.h"

namespace {

using engine::audio_sample_rate;
using engine::Mixer;
using engine::Note;
using engine::Wave;

int peak(const std::vector<int16_t>& pcm) {
    int p = 0;
    for (int16_t s : pcm) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

// Upward zero crossings per second over [from, to) seconds of the buffer.
double crossings_per_second(const std::vector<int16_t>& pcm, double from, double to) {
    const auto a = static_cast<size_t>(from * audio_sample_rate);
    const auto b = std::min(pcm.size(), static_cast<size_t>(to * audio_sample_rate));
    int n = 0;
    for (size_t i = a + 1; i < b; ++i) n += pcm[i - 1] < 0 && pcm[i] >= 0;
    return n / (to - from);
}

// --- Synthesiser -----------------------------------------------------------------------------------

TEST(Synth, EveryWaveSoundsAtItsPitchAndLastsItsLength) {
    for (Wave w : {Wave::square, Wave::triangle, Wave::saw}) {
        Note n{.wave = w, .duty = 0.3, .hold = 0.3, .freq = 441, .env = {0.001, 0.0, 1.0, 0.1}};
        const auto pcm = engine::render_effect({n}, 0.5);
        EXPECT_EQ(pcm.size(), static_cast<size_t>(0.4 * audio_sample_rate));
        EXPECT_NEAR(crossings_per_second(pcm, 0.05, 0.25), 441, 10) << static_cast<int>(w);
        EXPECT_NEAR(peak(pcm), 0.5 * 32767, 1);
    }
    const auto noise = engine::render_effect(
        {{.wave = Wave::noise, .hold = 0.1, .freq = 44100, .env = {0.001, 0, 1, 0.01}}}, 0.5);
    EXPECT_GT(crossings_per_second(noise, 0, 0.1), 2000);  // white-ish, not a tone
}

TEST(Synth, SlideEndsAtItsTargetAndVibratoWobbles) {
    const auto up = engine::render_effect(
        {{.wave = Wave::square, .hold = 1.0, .freq = 200, .freq_end = 800, .env = {0.001, 0, 1, 0}}}, 0.5);
    EXPECT_NEAR(crossings_per_second(up, 0.0, 0.1), 215, 20);
    EXPECT_NEAR(crossings_per_second(up, 0.9, 1.0), 760, 40);
    // Exponential: halfway through, halfway in octaves (400 Hz), not in hertz (500 Hz).
    EXPECT_NEAR(crossings_per_second(up, 0.45, 0.55), 400, 25);

    const auto wobble = engine::render_effect({{.wave = Wave::triangle,
                                                .hold = 1.0,
                                                .freq = 440,
                                                .env = {0.001, 0, 1, 0},
                                                .vibrato_hz = 2,
                                                .vibrato_semitones = 2}},
                                              0.5);
    // Two wobbles a second: the first quarter of a wobble is sharp, the third flat.
    EXPECT_GT(crossings_per_second(wobble, 0.05, 0.2), 460);
    EXPECT_LT(crossings_per_second(wobble, 0.3, 0.45), 420);
}

TEST(Synth, PcmIsScaledToItsPeakAndSilenceStaysSilent) {
    EXPECT_EQ(engine::to_pcm({0.0f, 2.0f, -4.0f}, 1.0), (std::vector<int16_t>{0, 16384, -32767}));
    EXPECT_EQ(engine::to_pcm({0.0f, 0.0f}, 1.0), (std::vector<int16_t>{0, 0}));
}

// --- Notation --------------------------------------------------------------------------------------

TEST(SynthNotation, ParsesNotesRestsHitsRepeatsAndLengths) {
    const std::vector<engine::Hit> hits = {{"k", {}}, {"s", {}}};
    struct Case {
        const char* text;
        double beats;
        std::vector<int> midi;  // -1 a rest, -100 - n hit n
    };
    const Case cases[] = {
        {"C4 4", 1, {60}},
        {"A4 8 r C#5 | Bb3", 2, {69, -1, 73, 58}},  // a left-out length repeats the last one
        {"E5 4. k 16 s 2+8", 1.5 + 0.25 + 2.5, {76, -100, -101}},
        {"[C4 8 D4]3 E4 12", 3 + 1.0 / 3, {60, 62, 60, 62, 60, 62, 64}},
        {"[[k 16]2 r 8]2", 2, {-100, -100, -1, -100, -100, -1}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        engine::ParsedTrack t;
        std::string error;
        ASSERT_TRUE(engine::parse_track(c.text, hits, t, error)) << c.text << ": " << error;
        EXPECT_NEAR(t.beats, c.beats, 1e-9) << c.text;
        std::vector<int> got;
        double beat = 0;
        for (const auto& e : t.events) {
            got.push_back(e.hit >= 0 ? -100 - e.hit : e.midi);
            EXPECT_NEAR(e.beat, beat, 1e-9) << c.text;
            beat += e.beats;
        }
        EXPECT_EQ(got, c.midi) << c.text;
    }
}

TEST(SynthNotation, RejectsMalformedTracks) {
    const char* bad[] = {"H4 4", "C9 4", "C 4",    "Cb",    "x 4",    "C4 5",   "C4 4+",  "C4 64",
                         "C4 0", "4 C4", "C4 4 8", "[C4 4", "C4 4]2", "[C4 4]", "[C4 4]0"};
    for (const char* text : bad) {
        engine::ParsedTrack t;
        std::string error;
        EXPECT_FALSE(engine::parse_track(text, {}, t, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(SynthSong, LoopsSeamlesslyAndRejectsTracksOfUnequalLength) {
    engine::Song song;
    song.bpm = 120;  // a beat is half a second
    engine::Track t;
    t.instrument = {.wave = Wave::square, .env = {0.001, 0, 1, 0.2}, .gate = 1.0};
    t.notes = "r 4 C4 4";
    song.tracks = {t};
    std::vector<int16_t> pcm;
    std::string error;
    ASSERT_TRUE(engine::render_song(song, 0.5, pcm, error)) << error;
    ASSERT_EQ(pcm.size(), static_cast<size_t>(audio_sample_rate));
    // The last note's release rings on into the first beat of the next time round.
    auto loud = [&](double from, double to) {
        std::vector<int16_t> part(pcm.begin() + static_cast<long>(from * audio_sample_rate),
                                  pcm.begin() + static_cast<long>(to * audio_sample_rate));
        return peak(part);
    };
    EXPECT_GT(loud(0.0, 0.1), 3000);
    EXPECT_EQ(loud(0.25, 0.5), 0);
    EXPECT_GT(loud(0.6, 0.9), 15000);

    engine::Track shorter = t;
    shorter.notes = "C4 4";
    song.tracks.push_back(shorter);
    EXPECT_FALSE(engine::render_song(song, 0.5, pcm, error));
    EXPECT_NE(error.find("track 2"), std::string::npos) << error;
    // The check made before a song is rendered on its own thread finds the same fault.
    error.clear();
    EXPECT_FALSE(engine::check_song(song, error));
    EXPECT_NE(error.find("track 2"), std::string::npos) << error;
    song.tracks.pop_back();
    EXPECT_TRUE(engine::check_song(song, error)) << error;

    // A render asked to stop ends without a song.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(engine::render_song(song, 0.5, pcm, error, stop.get_token()));
    EXPECT_TRUE(pcm.empty());
}

// --- Mixer -----------------------------------------------------------------------------------------

constexpr int kFrame = audio_sample_rate / 60;  // 735

TEST(Mixer, FramesAddUpToExactlyOneSecondOfSamples) {
    for (int fps : {60, 64, 50, 144}) {
        Mixer m;
        std::vector<int16_t> out;
        size_t smallest = SIZE_MAX, largest = 0;
        for (int i = 0; i < fps; ++i) {
            const size_t before = out.size();
            m.advance_frame(1.0 / fps, &out);
            smallest = std::min(smallest, out.size() - before);
            largest = std::max(largest, out.size() - before);
        }
        EXPECT_EQ(out.size(), static_cast<size_t>(audio_sample_rate)) << fps;
        EXPECT_LE(largest - smallest, 1u) << fps;  // the remainder is spread, not saved up
    }
}

TEST(Mixer, OneShotsEndAfterTheirLengthLoopsGoOnAndStopEndsBoth) {
    Mixer m;
    m.add("three", std::vector<int16_t>(3 * kFrame, 1000));
    m.add("four", std::vector<int16_t>(4 * kFrame, 1000));
    m.play("three", false);
    m.play("four", true);
    m.set_pitch("four", 2);  // a loop at double rate wraps every two frames and still goes on
    for (int f = 1; f <= 10; ++f) {
        m.advance_frame(1.0 / 60, nullptr);
        EXPECT_EQ(m.is_playing("three"), f < 3) << f;
        EXPECT_TRUE(m.is_playing("four")) << f;
    }
    m.stop("four");
    EXPECT_FALSE(m.is_playing("four"));

    // At double rate a one-shot is done in half the frames; the rate also holds for later copies.
    m.play("four", false);
    m.advance_frame(1.0 / 60, nullptr);
    EXPECT_TRUE(m.is_playing("four"));
    m.advance_frame(1.0 / 60, nullptr);
    EXPECT_FALSE(m.is_playing("four"));

    m.play("nothing", false);  // unknown names change nothing
    EXPECT_FALSE(m.is_playing("nothing"));
    EXPECT_EQ(m.voice_count(), 0u);
}

TEST(Mixer, PlayMakesCopiesButNotOfARunningLoop) {
    Mixer m;
    m.add("a", std::vector<int16_t>(10 * kFrame, 100));
    m.play("a", false);
    m.play("a", false);
    EXPECT_EQ(m.voice_count(), 2u);
    m.play("a", true);
    m.play("a", true);
    EXPECT_EQ(m.voice_count(), 3u);
    m.stop("a");
    for (size_t i = 0; i < Mixer::kMaxVoices + 5; ++i) m.play("a", false);
    EXPECT_EQ(m.voice_count(), Mixer::kMaxVoices);
}

TEST(Mixer, GainScalesOverflowClipsAndRateResamples) {
    const std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
    struct Case {
        double gain;
        double pitch;
        int copies;
        std::vector<int16_t> expect;  // the first samples out
    };
    const Case cases[] = {
        {1.0, 1.0, 1, {0, 1000, 2000, 3000}},
        {0.5, 1.0, 1, {0, 500, 1000, 1500}},
        {0.0, 1.0, 1, {0, 0, 0, 0}},
        {1.0, 0.5, 1, {0, 500, 1000, 1500}},  // half rate: every other sample is between two
        {1.0, 2.0, 1, {0, 2000, 4000, 6000}},
        {8.0, 1.0, 2, {0, 16000, 32000, 32767}},  // clipped at the top, not wrapped round
    };
    for (const Case& c : cases) {
        Mixer m;
        m.add("ramp", ramp);
        m.set_master_gain(c.gain);
        m.set_pitch("ramp", c.pitch);
        for (int i = 0; i < c.copies; ++i) m.play("ramp", false);
        std::vector<int16_t> out;
        m.advance_frame(4.0 / audio_sample_rate, &out);
        EXPECT_EQ(out, c.expect) << c.gain << " " << c.pitch;
    }
    Mixer m;
    m.add("low", std::vector<int16_t>(100, -30000));
    m.play("low", false);
    m.play("low", false);
    std::vector<int16_t> out;
    m.advance_frame(1.0 / 60, &out);
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[200], 0);  // silence after the end, not the last sample held
}

TEST(Mixer, MusicAndEffectsVolumesScaleTheirOwnSoundsOnly) {
    struct Case {
        double music, effects;
        std::vector<int16_t> expect;  // music 1000 and an effect 100 together
    };
    const Case cases[] = {{1, 1, {1100, 1100}},
                          {0.5, 1, {600, 600}},
                          {1, 0, {1000, 1000}},
                          {0, 0.5, {50, 50}},
                          {7, -3, {1000, 1000}}};  // out of range is held to 0 and 1
    for (const Case& c : cases) {
        Mixer m;
        m.add("song", std::vector<int16_t>(8, 1000));
        m.add("ping", std::vector<int16_t>(8, 100));
        m.mark_music("song");
        m.set_volumes(c.music, c.effects);
        m.play("song", true);
        m.play("ping", false);
        std::vector<int16_t> out;
        m.advance_frame(2.0 / audio_sample_rate, &out);
        EXPECT_EQ(out, c.expect) << c.music << " " << c.effects;
    }
}

TEST(Mixer, HeadlessRunKeepsTheSameSoundsPlaying) {
    Mixer heard, silent;
    for (Mixer* m : {&heard, &silent}) {
        m->add("a", std::vector<int16_t>(1000, 10));
        m->add("b", std::vector<int16_t>(2999, 10));
        m->add("music", std::vector<int16_t>(5001, 10));
        m->play("music", true);
    }
    // A script of plays, stops and rate changes at awkward rates, run with and without output.
    std::vector<int16_t> out;
    for (int f = 0; f < 300; ++f) {
        for (Mixer* m : {&heard, &silent}) {
            if (f % 7 == 0) m->play("a", false);
            if (f % 11 == 3) m->play("b", false);
            if (f == 40) m->set_pitch("a", 1.1);
            if (f == 90) m->set_pitch("b", 0.77);
            if (f == 120) m->set_pitch("music", 1.1);
            if (f == 200) m->stop("music");
        }
        heard.advance_frame(1.0 / 60, &out);
        silent.advance_frame(1.0 / 60, nullptr);
        for (const char* name : {"a", "b", "music"}) {
            ASSERT_EQ(heard.is_playing(name), silent.is_playing(name)) << name << " " << f;
        }
        ASSERT_EQ(heard.voice_count(), silent.voice_count()) << f;
    }
    EXPECT_EQ(out.size(), 300u * kFrame);
}

TEST(Mixer, ASoundMadeLaterMovesAsIfItWereThereFromTheStartAndIsSilentUntilItIs) {
    const std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000, 5000};
    Mixer at_once, later;
    at_once.add("ramp", ramp);
    at_once.add("beep", {700, 700});
    later.add("beep", {700, 700});
    std::atomic<bool> go{false};
    later.add_later("ramp", ramp.size(), [&](std::stop_token) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ramp;
    });
    EXPECT_TRUE(later.has("ramp"));
    EXPECT_EQ(later.length("ramp"), ramp.size());  // known without waiting for the samples
    for (Mixer* m : {&at_once, &later}) {
        m->set_pitch("ramp", 0.5);
        m->play("ramp", true);
        m->play("beep", false);
    }
    // Not there yet: the copy moves on all the same, heard as silence; the other sounds are heard.
    std::vector<int16_t> a, b;
    at_once.advance_frame(3.0 / audio_sample_rate, &a);
    later.advance_frame(3.0 / audio_sample_rate, &b);
    EXPECT_EQ(b, (std::vector<int16_t>{700, 700, 0}));
    EXPECT_NE(a, b);
    EXPECT_TRUE(later.is_playing("ramp"));

    go = true;
    ASSERT_NE(later.samples("ramp"), nullptr);  // waits for them
    a.clear();
    b.clear();
    at_once.advance_frame(20.0 / audio_sample_rate, &a);
    later.advance_frame(20.0 / audio_sample_rate, &b);
    EXPECT_EQ(a, b);  // from where the copy got to, as though the samples had always been there

    // One still being made when the mixer ends, or when it is replaced, is asked to stop and
    // waited for.
    std::atomic<int> stopped{0};
    auto endless = [&](std::stop_token stop) {
        for (int i = 0; i < 20000 && !stop.stop_requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (stop.stop_requested()) ++stopped;
        return std::vector<int16_t>(10, 1);
    };
    {
        Mixer m;
        m.add_later("music", 10, endless);
        m.add_later("other", 10, endless);
        m.advance_frame(0, nullptr);  // the first frame starts them
        m.add("other", {5, 5});
        EXPECT_EQ(stopped, 1);
        EXPECT_EQ(m.length("other"), 2u);
    }
    EXPECT_EQ(stopped, 2);
}

// --- The game's sounds -----------------------------------------------------------------------------

TEST(SoundBank, EverySoundIsMadeAudibleUnclippedAndOfItsLength) {
    Mixer m;
    std::vector<std::string> errors;
    ASSERT_TRUE(game::build_sound_bank(m, &errors)) << (errors.empty() ? "" : errors[0]);
    struct Case {
        std::string_view name;
        double min_s, max_s;
    };
    const Case cases[] = {
        {game::sfx_coin, 0.3, 0.7},   {game::sfx_jump, 0.1, 0.35},   {game::sfx_doublejump, 0.05, 0.25},
        {game::sfx_damage, 0.2, 0.6}, {game::sfx_death, 0.5, 1.5},   {game::sfx_spring, 0.2, 0.7},
        {game::sfx_break, 0.1, 0.5},  {game::sfx_hit, 0.04, 0.2},    {game::sfx_1up, 0.4, 1.2},
        {game::sfx_laser, 0.08, 0.3}, {game::sfx_lobby, 0.2, 0.6},   {game::sfx_chat, 0.1, 0.4},
        {game::sfx_join, 0.3, 0.8},   {game::Rarar_Ivevi, 120, 180},
    };
    ASSERT_EQ(std::size(cases), std::size(game::all_sounds));
    for (const Case& c : cases) {
        const std::vector<int16_t>* pcm = m.samples(c.name);
        ASSERT_NE(pcm, nullptr) << c.name;
        const double seconds = static_cast<double>(pcm->size()) / audio_sample_rate;
        EXPECT_GE(seconds, c.min_s) << c.name;
        EXPECT_LE(seconds, c.max_s) << c.name;
        const int p = peak(*pcm);
        EXPECT_GT(p, 32767 / 4) << c.name;
        EXPECT_LT(p, 32767) << c.name;
    }
    // The music is not silent for long anywhere: no quarter second without a sound.
    const std::vector<int16_t>& music = *m.samples(game::Rarar_Ivevi);
    size_t quiet = 0, longest_quiet = 0;
    for (int16_t s : music) {
        quiet = std::abs(static_cast<int>(s)) < 100 ? quiet + 1 : 0;
        longest_quiet = std::max(longest_quiet, quiet);
    }
    EXPECT_LT(longest_quiet, static_cast<size_t>(audio_sample_rate / 4));
}

// The level music goes somewhere: each of its eight-bar sections sounds unlike every other, so a
// long run never hears one passage come round again before the whole piece has played.
TEST(SoundBank, NoSectionOfTheLevelMusicRepeatsAnother) {
    Mixer m;
    ASSERT_TRUE(game::build_sound_bank(m));
    const std::vector<int16_t>& music = *m.samples(game::Rarar_Ivevi);
    const double section_seconds = 32 * 60.0 / game::level_song().bpm;
    const auto section = static_cast<size_t>(section_seconds * audio_sample_rate);
    const size_t sections = music.size() / section;
    ASSERT_GE(sections, 8u);
    double energy = 0;
    for (int16_t s : music) energy += std::abs(static_cast<double>(s));
    const double mean_level = energy / static_cast<double>(music.size());
    for (size_t i = 0; i < sections; ++i) {
        for (size_t j = i + 1; j < sections; ++j) {
            double diff = 0;
            for (size_t k = 0; k < section; ++k) {
                diff += std::abs(static_cast<double>(music[i * section + k]) - music[j * section + k]);
            }
            EXPECT_GT(diff / static_cast<double>(section), 0.1 * mean_level)
                << "sections " << i << " and " << j;
        }
    }
}

}  // namespace
