#pragma once
// A small chip synthesiser. Everything the game hears is made here once at start-up from data: a
// sound effect is a handful of notes, a song is a tempo and a few tracks written in a compact text
// notation. The results are plain mono 16-bit buffers for the mixer.
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int audio_sample_rate = 44100;

enum class Wave { square, triangle, saw, noise };

// Times in seconds, `sustain` a level from 0 to 1. The note rises to full level over `attack`,
// falls to `sustain` over `decay`, stays there while held and dies away over `release`.
struct Envelope {
    double attack = 0.002;
    double decay = 0.05;
    double sustain = 0.7;
    double release = 0.05;
};

struct Note {
    Wave wave = Wave::square;
    double duty = 0.5;    // square only: the part of each period spent high
    double at = 0;        // start, in seconds from the start of the sound
    double hold = 0.1;    // seconds the note is held; the release follows
    double freq = 440;    // Hz at the start; for noise, how often the noise changes value
    double freq_end = 0;  // Hz when the note falls silent (0: no slide); slides are exponential
    double volume = 1;
    Envelope env;
    double vibrato_hz = 0;
    double vibrato_semitones = 0;  // peak deviation
    double vibrato_delay = 0;      // seconds before the vibrato fades in
};

// A sound effect: notes that may overlap (each starts at its own `at`).
using Notes = std::vector<Note>;

// Seconds from the start of the sound until its last note falls silent.
double sounding_length(const Notes& notes);

// Adds the notes into a float buffer (1.0 is full scale) at the given sample offset, growing it as
// needed. When `wrap` is set the buffer keeps its size and what runs past the end is added at the
// start, which is how a looping song's last notes ring on into its first bar.
void render_notes(const Notes& notes, double offset_seconds, std::vector<float>& buffer, bool wrap = false);

// Scales the buffer so its loudest sample reaches `peak` (0 to 1 of full scale) and converts it,
// clipping anything outside the 16-bit range. A silent buffer stays silent.
std::vector<int16_t> to_pcm(const std::vector<float>& buffer, double peak);

// Renders a sound effect to PCM at the given peak level.
std::vector<int16_t> render_effect(const Notes& notes, double peak);

// --- Songs ---------------------------------------------------------------------------------------
//
// Track notation: whitespace-separated tokens.
//   C5 8      a note (letter A-G, optional # or b, octave 0-8) and its length: 1 whole, 2 half,
//             4 quarter, 8 eighth, 16, 32; a trailing '.' adds half again ("4." is three eighths);
//             lengths may be summed ("2+8"). The length may be left out, and the previous one is used.
//   r 4       a rest.
//   k 8       a hit: any name the track's `hits` define (drums), with a length like a note.
//   [ ... ]3  the tokens in between, three times (brackets nest).
//   |         a bar line; ignored, it is there for the reader.

// How a track's notes sound; `gate` is the part of each note's written length that it is held.
struct Instrument {
    Wave wave = Wave::square;
    double duty = 0.5;
    Envelope env;
    double volume = 1;
    double gate = 0.9;
    double vibrato_hz = 0;
    double vibrato_semitones = 0;
    double vibrato_delay = 0;
};

struct Hit {
    std::string name;
    Notes notes;  // `at` relative to the hit's beat
};

struct Track {
    Instrument instrument;
    std::string notes;
    std::vector<Hit> hits;
};

struct Song {
    double bpm = 120;
    std::vector<Track> tracks;
};

// One parsed token: a note (`midi` 0-127), a rest (`midi` -1, `hit` -1) or a hit (index into the
// track's hits).
struct SongEvent {
    double beat = 0;   // start, in quarter-note beats from the start of the track
    double beats = 0;  // written length
    int midi = -1;
    int hit = -1;
};

struct ParsedTrack {
    std::vector<SongEvent> events;
    double beats = 0;  // the track's total length
};

// Parses a track's notation. On a fault returns false with a message naming the token.
bool parse_track(std::string_view text, const std::vector<Hit>& hits, ParsedTrack& out, std::string& error);

// The frequency of a MIDI note number (69 is A4 at 440 Hz).
double midi_frequency(int midi);

// Whether the song can be rendered: a tempo, tracks of sound notation, every track as long as the
// first. False with a message naming the fault.
bool check_song(const Song& song, std::string& error);
// How many samples `render_song` makes of the song (what the first track lasts); 0 for a song that
// does not check.
size_t song_samples(const Song& song);

// Renders the song to one seamless loop: every track must be as long as the first, and the tails
// of the last notes wrap round to the start. Returns false with a message on a notation fault, and
// false with nothing in `out` when `stop` is asked for before the end (a long song is made on a
// thread of its own, and the program may end first).
bool render_song(const Song& song, double peak, std::vector<int16_t>& out, std::string& error,
                 std::stop_token stop = {});

}  // namespace engine
