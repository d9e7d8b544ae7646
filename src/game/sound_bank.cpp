#include "game/sound_bank.h"

#include <utility>

#include "engine/synth.h"

namespace game {

namespace {

using engine::Envelope;
using engine::Note;
using engine::Notes;
using engine::Wave;

// Effects sit above the music in the mix: together they stay just inside full scale. The busier
// effects (a jump is heard every few seconds) get a lower peak so they do not tire the ear.
constexpr double kEffectPeak = 0.6;
constexpr double kMusicPeak = 0.42;

// A struck note: full level at once, then a fall to nothing over `ring` seconds.
constexpr Envelope struck(double ring) { return {0.001, 0.0, 1.0, ring}; }

struct Effect {
    std::string_view name;
    Notes notes;
    double peak = kEffectPeak;
};

std::vector<Effect> effects() {
    std::vector<Effect> list;

    // Coin: two bright square notes a fifth apart, the second left ringing.
    list.push_back({sfx_coin,
                    {
                        {.wave = Wave::square, .at = 0.0, .hold = 0.065, .freq = 1046.5, .env = struck(0.02)},
                        {.wave = Wave::square, .at = 0.07, .hold = 0.04, .freq = 1568.0, .env = struck(0.36)},
                    },
                    0.5});

    // Jump: a square sweeping up about an octave and a half, fading as it rises.
    list.push_back({sfx_jump,
                    {
                        {.wave = Wave::square,
                         .hold = 0.13,
                         .freq = 190,
                         .freq_end = 620,
                         .env = {0.003, 0.11, 0.55, 0.05}},
                    },
                    0.4});

    // Double jump: thinner, higher and quicker than the jump, with a faint chirp on top.
    list.push_back({sfx_doublejump,
                    {
                        {.wave = Wave::square,
                         .duty = 0.25,
                         .hold = 0.075,
                         .freq = 400,
                         .freq_end = 1250,
                         .env = {0.002, 0.06, 0.6, 0.035}},
                        {.wave = Wave::square,
                         .duty = 0.25,
                         .at = 0.05,
                         .hold = 0.04,
                         .freq = 800,
                         .freq_end = 1900,
                         .volume = 0.35,
                         .env = {0.002, 0.03, 0.5, 0.03}},
                    },
                    0.55});

    // Damage: a saw and a square falling together, shaken by a fast wobble into a harsh buzz.
    list.push_back({sfx_damage,
                    {
                        {.wave = Wave::saw,
                         .hold = 0.26,
                         .freq = 440,
                         .freq_end = 85,
                         .env = {0.002, 0.1, 0.7, 0.09},
                         .vibrato_hz = 30,
                         .vibrato_semitones = 1.5},
                        {.wave = Wave::square,
                         .hold = 0.26,
                         .freq = 452,
                         .freq_end = 88,
                         .volume = 0.55,
                         .env = {0.002, 0.1, 0.7, 0.09},
                         .vibrato_hz = 30,
                         .vibrato_semitones = 1.5},
                    }});

    // Death: three falling half steps and a last long note that sags and wavers, over a soft
    // triangle an octave down.
    {
        Notes death;
        const double steps[] = {392.0, 370.0, 349.2};
        for (int i = 0; i < 3; ++i) {
            const double at = 0.14 * i;
            death.push_back({.wave = Wave::square,
                             .at = at,
                             .hold = 0.11,
                             .freq = steps[i],
                             .env = {0.004, 0.05, 0.7, 0.03}});
            death.push_back({.wave = Wave::triangle,
                             .at = at,
                             .hold = 0.11,
                             .freq = steps[i] / 2,
                             .volume = 0.6,
                             .env = {0.004, 0.05, 0.7, 0.03}});
        }
        death.push_back({.wave = Wave::square,
                         .at = 0.42,
                         .hold = 0.36,
                         .freq = 329.6,
                         .freq_end = 300,
                         .env = {0.004, 0.1, 0.75, 0.14},
                         .vibrato_hz = 6,
                         .vibrato_semitones = 0.35,
                         .vibrato_delay = 0.08});
        death.push_back({.wave = Wave::triangle,
                         .at = 0.42,
                         .hold = 0.36,
                         .freq = 164.8,
                         .freq_end = 150,
                         .volume = 0.6,
                         .env = {0.004, 0.1, 0.75, 0.14}});
        list.push_back({sfx_death, std::move(death), 0.45});
    }

    // Spring: a rising note with a deep, quick wobble: the boing of a coil let go.
    list.push_back({sfx_spring,
                    {
                        {.wave = Wave::triangle,
                         .hold = 0.3,
                         .freq = 140,
                         .freq_end = 560,
                         .env = {0.002, 0.2, 0.5, 0.12},
                         .vibrato_hz = 16,
                         .vibrato_semitones = 2.5,
                         .vibrato_delay = 0.02},
                        {.wave = Wave::square,
                         .hold = 0.3,
                         .freq = 140,
                         .freq_end = 560,
                         .volume = 0.3,
                         .env = {0.002, 0.2, 0.5, 0.12},
                         .vibrato_hz = 16,
                         .vibrato_semitones = 2.5,
                         .vibrato_delay = 0.02},
                    }});

    // Break: a burst of noise that darkens as it falls, a second crumble after it, and a low thud.
    list.push_back(
        {sfx_break,
         {
             {.wave = Wave::noise, .hold = 0.04, .freq = 20000, .freq_end = 2500, .env = struck(0.17)},
             {.wave = Wave::noise,
              .at = 0.06,
              .hold = 0.02,
              .freq = 9000,
              .freq_end = 1500,
              .volume = 0.7,
              .env = struck(0.12)},
             {.wave = Wave::square,
              .hold = 0.04,
              .freq = 160,
              .freq_end = 50,
              .volume = 0.5,
              .env = struck(0.06)},
         },
         0.5});

    // Hit: a short dull thump with a click of noise on its front.
    list.push_back(
        {sfx_hit,
         {
             {.wave = Wave::triangle, .hold = 0.03, .freq = 210, .freq_end = 55, .env = struck(0.07)},
             {.wave = Wave::noise,
              .hold = 0.005,
              .freq = 6000,
              .freq_end = 1000,
              .volume = 0.5,
              .env = struck(0.04)},
         }});

    // Extra life: a quick major arpeggio climbing two octaves to a held top note that shimmers.
    {
        Notes up;
        const double arpeggio[] = {523.3, 659.3, 784.0, 1046.5, 1318.5, 1568.0};
        for (int i = 0; i < 6; ++i) {
            up.push_back({.wave = Wave::square,
                          .duty = 0.25,
                          .at = 0.055 * i,
                          .hold = 0.05,
                          .freq = arpeggio[i],
                          .env = {0.002, 0.02, 0.8, 0.03}});
        }
        up.push_back({.wave = Wave::square,
                      .duty = 0.25,
                      .at = 0.33,
                      .hold = 0.2,
                      .freq = 2093.0,
                      .env = {0.002, 0.05, 0.7, 0.16},
                      .vibrato_hz = 7,
                      .vibrato_semitones = 0.3,
                      .vibrato_delay = 0.04});
        list.push_back({sfx_1up, std::move(up)});
    }

    // Laser: a thin pulse diving from high to low in a blink.
    list.push_back({sfx_laser,
                    {
                        {.wave = Wave::square,
                         .duty = 0.125,
                         .hold = 0.12,
                         .freq = 2000,
                         .freq_end = 160,
                         .env = {0.001, 0.08, 0.6, 0.03}},
                    },
                    0.7});

    // Lobby: a soft two-note call, a triangle rising a fourth, the second note ringing on.
    list.push_back({sfx_lobby,
                    {
                        {.wave = Wave::triangle, .at = 0.0, .hold = 0.08, .freq = 587.3, .env = struck(0.05)},
                        {.wave = Wave::triangle, .at = 0.09, .hold = 0.06, .freq = 784.0, .env = struck(0.3)},
                    },
                    0.55});

    // Chat: a quick high blip and its echo, like a message landing.
    list.push_back(
        {sfx_chat,
         {
             {.wave = Wave::square, .duty = 0.25, .hold = 0.03, .freq = 1318.5, .env = struck(0.06)},
             {.wave = Wave::square,
              .duty = 0.25,
              .at = 0.08,
              .hold = 0.03,
              .freq = 1760.0,
              .env = struck(0.12)},
         },
         0.4});

    // Join: three rising notes of a major chord, a welcome.
    list.push_back(
        {sfx_join,
         {
             {.wave = Wave::triangle, .at = 0.0, .hold = 0.07, .freq = 523.3, .env = struck(0.04)},
             {.wave = Wave::triangle, .at = 0.08, .hold = 0.07, .freq = 659.3, .env = struck(0.04)},
             {.wave = Wave::triangle, .at = 0.16, .hold = 0.1, .freq = 784.0, .env = struck(0.35)},
         },
         0.55});
    return list;
}

// --- The level music ---------------------------------------------------------------------------
//
// C major, 136 beats a minute, 72 bars (a little over two minutes) in nine sections of eight bars,
// so a level's run hears the piece go somewhere rather than one verse over and over:
//
//   intro     the drums and the bass alone, then the tune's first hint
//   A         the tune                                  C G Am F C G | F G C
//   A2        a second tune over the same chords, a held line under it
//   B         the climbing answer                       F G Em Am Dm G Em-Am Dm-G
//   bridge    A minor, long notes over half-time drums  Am F C G Am F Dm E
//   bridge2   the same chords, the lead in arpeggios and the long notes below it
//   breakdown the drums thinned to hats, the bass in halves, a few notes of the tune
//   B'        the answer again, with a held line under it
//   A'        the tune once more, a line under it, and a turn that leads back into the intro
//
// A fourth voice, a soft held square, plays only in A2, bridge2, B' and A'; elsewhere it rests.

// Melody, eighth notes mostly.
constexpr std::string_view kMelodyIntro =
    "r 1 | r 1 | r 1 | r 2 G4 8 B4 D5 F5 | r 2 G4 8 C5 E5 G5 | C6 2. r 4 | A5 4. G5 8 F5 4 A5 | G5 1 | ";
constexpr std::string_view kMelodyHead =
    "E5 8 G5 C6 4 B5 8 G5 E5 4 | D5 8 G5 B5 4 A5 8 G5 D5 4 | C5 8 E5 A5 4 G5 8 E5 C5 E5 | "
    "F5 4. E5 8 D5 4 C5 | E5 8 G5 C6 4 D6 8 C6 B5 C6 | D6 4. B5 8 G5 4 D5 | ";
constexpr std::string_view kMelodyEndA = "A5 8 G5 F5 A5 G5 F5 E5 D5 | C5 4. G4 8 C5 2 | ";
constexpr std::string_view kMelodyA2 =
    "G5 8 E5 G5 C6 E6 4 D6 8 C6 | B5 4 G5 8 D5 G5 4 B5 | C6 8 B5 A5 E5 A5 4 C6 | A5 2 F5 4 A5 | "
    "G5 8 C6 E6 G6 E6 4 C6 | D6 4. C6 8 B5 4 G5 | A5 8 C6 F6 A5 B5 D6 G6 B5 | C6 4. G5 8 E5 2 | ";
constexpr std::string_view kMelodyB =
    "A5 4 A5 8 C6 r A5 G5 F5 | G5 4 G5 8 B5 r G5 F5 D5 | E5 8 G5 B5 E6 D6 B5 G5 B5 | C6 4. B5 8 A5 2 | "
    "F5 8 A5 D6 4 C6 8 A5 F5 4 | G5 8 B5 D6 4 F6 8 D6 B5 4 | G5 8 E5 B5 4 A5 8 E5 C6 4 | "
    "D6 4 C6 8 B5 A5 B5 G5 4 | ";
constexpr std::string_view kMelodyBridge =
    "A5 2. C6 4 | A5 1 | G5 2. E5 4 | D5 1 | E5 2. A5 4 | C6 2 A5 2 | F5 2 A5 2 | G#5 1 | ";
constexpr std::string_view kMelodyBridge2 =
    "A4 8 C5 E5 A5 C6 A5 E5 C5 | F4 8 A4 C5 F5 A5 F5 C5 A4 | C5 8 E5 G5 C6 E6 C6 G5 E5 | "
    "B4 8 D5 G5 B5 D6 B5 G5 D5 | A4 8 C5 E5 A5 C6 E6 C6 A5 | F5 8 A5 C6 F6 A5 C6 F6 A6 | "
    "F5 8 A5 D6 F6 D6 A5 F5 D5 | E5 8 G#5 B5 E6 G#5 B5 D6 E6 | ";
constexpr std::string_view kMelodyBreakdown =
    "r 2 E5 4 A5 | C6 2 r 2 | r 2 D5 4 G5 | E6 2 r 2 | r 2 E5 4 A5 | C6 2 A5 4 F5 | G5 1 | r 2 G5 8 A5 B5 D6 "
    "| ";
constexpr std::string_view kMelodyEndLoop = "A5 8 C6 F6 E6 D6 C6 B5 D6 | C6 4 G5 8 E5 C5 4 G4 | ";

// Bass: bouncing octaves in A, a walk through root, fifth and octave in A2, a pushing root-and-fifth
// figure in B, halves under the bridge.
constexpr std::string_view kBassIntro = "[[C3 8 C4]8 [F2 8 F3]4 [G2 8 G3]4]2 | ";
constexpr std::string_view kBassHead =
    "[C3 8 C4]4 | [G2 8 G3]4 | [A2 8 A3]4 | [F2 8 F3]4 | [C3 8 C4]4 | [G2 8 G3]4 | ";
constexpr std::string_view kBassEndA = "[F2 8 F3]2 [G2 8 G3]2 | [C3 8 C4]4 | ";
constexpr std::string_view kBassA2 =
    "[C3 8 G3 C4 G3]2 | [G2 8 D3 G3 D3]2 | [A2 8 E3 A3 E3]2 | [F2 8 C3 F3 C3]2 | [C3 8 G3 C4 G3]2 | "
    "[G2 8 D3 G3 D3]2 | F2 8 C3 F3 C3 G2 D3 G3 D3 | C3 8 G3 C4 G3 C3 4 G2 | ";
constexpr std::string_view kBassB =
    "F2 4 F3 8 F2 C3 4 F3 8 F2 | G2 4 G3 8 G2 D3 4 G3 8 G2 | E2 4 E3 8 E2 B2 4 E3 8 E2 | "
    "A2 4 A3 8 A2 E3 4 A3 8 A2 | D2 4 D3 8 D2 A2 4 D3 8 D2 | G2 4 G3 8 G2 D3 4 G3 8 G2 | "
    "E2 4 E3 8 E2 A2 4 A3 8 A2 | D2 4 D3 8 D2 G2 4 G3 8 B2 | ";
constexpr std::string_view kBassBridge =
    "A2 2 E3 | F2 2 C3 | C3 2 G3 | G2 2 D3 | A2 2 E3 | F2 2 C3 | D3 2 A2 | E2 2 B2 | ";
constexpr std::string_view kBassBridge2 =
    "[A2 8 A3]4 | [F2 8 F3]4 | [C3 8 C4]4 | [G2 8 G3]4 | [A2 8 A3]4 | [F2 8 F3]4 | [D2 8 D3]4 | [E2 8 E3]4 "
    "| ";
constexpr std::string_view kBassBreakdown =
    "A2 2 A2 | F2 2 F2 | G2 2 G2 | C3 2 C3 | A2 2 A2 | F2 2 F2 | G2 2 G2 | G2 2 B2 8 D3 G3 B3 | ";
constexpr std::string_view kBassEndLoop = "[F2 8 F3]2 [G2 8 G3]2 | [C3 8 C4]2 G2 8 G3 B2 B3 | ";

// The held line under the tune in the later sections; a rest where it is silent.
constexpr std::string_view kHeldRest = "[r 1]8 | ";
constexpr std::string_view kHeldA2 = "E4 1 | D4 1 | C4 1 | C4 1 | E4 1 | D4 1 | C4 2 D4 2 | E4 1 | ";
constexpr std::string_view kHeldBridge2 =
    "A4 2. C5 4 | A4 1 | G4 2. E4 4 | D4 1 | E4 2. A4 4 | C5 2 A4 2 | F4 2 A4 2 | G#4 1 | ";
constexpr std::string_view kHeldB = "C5 1 | B4 1 | B4 1 | A4 1 | A4 1 | B4 1 | G4 2 A4 2 | F4 2 G4 2 | ";
constexpr std::string_view kHeldA = "C5 1 | B4 1 | C5 1 | A4 1 | G4 1 | B4 1 | A4 2 B4 2 | C5 2 B4 2 | ";

// Drums: k kick, s snare, h hat. Each section's eighth bar is a snare fill.
constexpr std::string_view kFill = "k 8 h s h s 16 s s s s 8 s | ";
constexpr std::string_view kDrumsIntro =
    "[k 8 h h h k h h h]3 k 8 h h h s 16 s s s s 8 s | [k 8 h s h k k s h]3 ";
constexpr std::string_view kDrumsA = "[k 8 h s h k k s h]7 ";
constexpr std::string_view kDrumsA2 = "[k 8 h s h k k s h]3 k 8 h s h k k s s | [k 8 h s h k k s h]3 ";
constexpr std::string_view kDrumsB = "[k 8 h 16 h s 8 h k 8 h 16 h s 8 h]7 ";
constexpr std::string_view kDrumsBridge = "[k 4 h 8 h s 4 h 8 h]7 ";
constexpr std::string_view kDrumsBreakdown = "[k 8 h h h h h h h]7 ";

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s += p;
    return s;
}

std::vector<engine::Hit> drum_kit() {
    return {
        {"k",
         {{.wave = Wave::triangle,
           .hold = 0.05,
           .freq = 150,
           .freq_end = 40,
           .volume = 1.0,
           .env = struck(0.09)}}},
        {"s",
         {
             {.wave = Wave::noise,
              .hold = 0.02,
              .freq = 12000,
              .freq_end = 6000,
              .volume = 0.45,
              .env = struck(0.12)},
             {.wave = Wave::triangle,
              .hold = 0.02,
              .freq = 230,
              .freq_end = 150,
              .volume = 0.5,
              .env = struck(0.05)},
         }},
        {"h", {{.wave = Wave::noise, .hold = 0.004, .freq = 44100, .volume = 0.2, .env = struck(0.035)}}},
    };
}

}  // namespace

engine::Song level_song() {
    engine::Song song;
    song.bpm = 136;

    engine::Track melody;
    melody.instrument = {.wave = Wave::square,
                         .duty = 0.25,
                         .env = {0.004, 0.1, 0.55, 0.06},
                         .volume = 0.5,
                         .gate = 0.85,
                         .vibrato_hz = 5.5,
                         .vibrato_semitones = 0.15,
                         .vibrato_delay = 0.18};
    melody.notes = joined({kMelodyIntro, kMelodyHead, kMelodyEndA, kMelodyA2, kMelodyB, kMelodyBridge,
                           kMelodyBridge2, kMelodyBreakdown, kMelodyB, kMelodyHead, kMelodyEndLoop});

    engine::Track bass;
    bass.instrument = {.wave = Wave::triangle, .env = {0.002, 0.08, 0.8, 0.03}, .volume = 0.85, .gate = 0.75};
    bass.notes = joined({kBassIntro, kBassHead, kBassEndA, kBassA2, kBassB, kBassBridge, kBassBridge2,
                         kBassBreakdown, kBassB, kBassHead, kBassEndLoop});

    engine::Track held;
    held.instrument = {.wave = Wave::square,
                       .env = {0.06, 0.3, 0.6, 0.2},
                       .volume = 0.22,
                       .gate = 0.95,
                       .vibrato_hz = 4.5,
                       .vibrato_semitones = 0.1,
                       .vibrato_delay = 0.3};
    held.notes = joined(
        {kHeldRest, kHeldRest, kHeldA2, kHeldRest, kHeldRest, kHeldBridge2, kHeldRest, kHeldB, kHeldA});

    engine::Track drums;
    drums.notes = joined({kDrumsIntro, kFill, kDrumsA, kFill, kDrumsA2, kFill, kDrumsB, kFill, kDrumsBridge,
                          kFill, kDrumsB, kFill, kDrumsBreakdown, kFill, kDrumsB, kFill, kDrumsA, kFill});
    drums.hits = drum_kit();

    song.tracks = {std::move(melody), std::move(bass), std::move(held), std::move(drums)};
    return song;
}

bool build_sound_bank(engine::Mixer& mixer, std::vector<std::string>* errors) {
    for (Effect& e : effects()) mixer.add(std::string(e.name), engine::render_effect(e.notes, e.peak));

    // The music is two minutes of samples: it is made on a thread of its own once the game runs, and a
    // level that begins before it is done hears it from the moment it is. Its notation is checked
    // here, at once.
    engine::Song song = level_song();
    std::string error;
    if (!engine::check_song(song, error)) {
        if (errors) errors->push_back(std::string(Rarar_Ivevi) + ": " + error);
        return false;
    }
    const size_t length = engine::song_samples(song);
    mixer.add_later(std::string(Rarar_Ivevi), length, [song = std::move(song)](std::stop_token stop) {
        std::vector<int16_t> music;
        std::string unused;  // the notation was checked above
        engine::render_song(song, kMusicPeak, music, unused, stop);
        return music;
    });
    return true;
}

}  // namespace game
