/*
 * Synthesises sound effects and looping songs into 16-bit samples. A song track's text passes
 * through lex, expand and parse_track to become timed events; render_song turns those into Notes
 * or plays a hit's own notes. Everything audible goes through render_one, which adds one note to a
 * shared float buffer, so notes overlap by summing. to_pcm comes last, since it needs the finished
 * mix to find its loudest sample. Songs render with wrap on, so that tails running past the end
 * continue at the start and the loop has no seam.
 */
#include "engine/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

constexpr double kSampleRate = audio_sample_rate;
constexpr double kTwoPi = 6.283185307179586;
// Pitch slides and vibrato are worked out at this many samples per step: well under a millisecond,
// too fine to hear as steps, and it keeps exp2 and sin out of the per-sample loop.
constexpr int kControlStep = 16;
// Vibrato does not jump in at full depth once its delay has passed; it grows over this long.
constexpr double kVibratoFadeIn = 0.12;

// Whole samples needed to hold `seconds`; the tolerance keeps 0.4 s from becoming 17641 samples
// through rounding error.
int64_t samples_for(double seconds) { return static_cast<int64_t>(std::ceil(seconds * kSampleRate - 1e-6)); }

// Rounds off the corners of a hard edge (a square or saw jump) so the upper harmonics do not fold
// back as hiss and whistles; `t` is the phase in [0, 1) and `dt` the phase step per sample.
double poly_blep(double t, double dt) {
    // The two branches cover one sample after the jump and one before it. The correction rises
    // from 0 to 1 as the edge nears, then goes from -1 back to 0, so the jump of a square passes
    // through its middle. They cannot overlap as long as dt is at most 0.5, which render_one sees
    // to for the tonal waves.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A quadratic fall sounds closer to a struck or plucked note than a straight line does.
double fall(double x) {
    // Goes from 1 at x = 0 to 0 at x = 1, and halfway it is already down to 0.25. The clamp keeps
    // it flat outside that range.
    double r = 1.0 - std::clamp(x, 0.0, 1.0);
    return r * r;
}

// The level while the note is held, from 0 up to 1 and down to the sustain. With attack 0.1, decay
// 0.2 and sustain 0.5, at t = 0.2 half the decay has passed: 0.5 + 0.5 * 0.25 = 0.625. An attack
// or decay of 0 fails its test, so there is no division by zero.
double held_level(const Envelope& env, double t) {
    if (t < env.attack) return t / env.attack;
    t -= env.attack;
    if (t < env.decay) return env.sustain + (1.0 - env.sustain) * fall(t / env.decay);
    return env.sustain;
}

// Adds one note to the buffer. With wrap the buffer keeps its size and the note goes round it,
// more than once if it is long enough; without wrap the buffer grows to hold the note.
void render_one(const Note& note, double offset_seconds, std::vector<float>& buffer, bool wrap) {
    const double release = std::max(0.0, note.env.release);
    const double hold = std::max(0.0, note.hold);
    const int64_t count = samples_for(hold + release);
    // A frequency above zero is also needed for the logarithm below.
    if (count <= 0 || note.freq <= 0 || note.volume == 0) return;
    const int64_t start = std::llround((offset_seconds + note.at) * kSampleRate);
    if (start < 0) return;
    if (wrap) {
        // The start position is taken modulo the size, which must not be zero.
        if (buffer.empty()) return;
    } else if (static_cast<int64_t>(buffer.size()) < start + count) {
        buffer.resize(static_cast<size_t>(start + count), 0.0f);
    }
    const auto size = static_cast<int64_t>(buffer.size());

    // The slide is measured in octaves so that the pitch moves evenly to the ear: 440 to 880 Hz is
    // 1 octave, with 0.5 reached halfway through. A freq_end of 0 or less means no slide.
    const double slide_octaves = note.freq_end > 0 ? std::log2(note.freq_end / note.freq) : 0.0;
    // The level the envelope has reached when the hold ends, even in mid-attack. Releasing from
    // there rather than from the sustain avoids a jump, heard as a click, in short notes.
    const double release_from = held_level(note.env, hold);
    const double duty = std::clamp(note.duty, 0.01, 0.99);
    // At duty 0.25 the wave is 1 for a quarter of the time and -1 for the rest, a mean of -0.5,
    // which is just what this gives.
    const double dc = 2.0 * duty - 1.0;  // a narrow pulse sits off centre; take that back out

    auto level_at = [&](int64_t i) {
        const double t = static_cast<double>(i) / kSampleRate;
        if (t < hold) return held_level(note.env, t) * note.volume;
        return release > 0 ? release_from * fall((t - hold) / release) * note.volume : 0.0;
    };

    double phase = 0.0;
    // Has to start non-zero: with all bits clear the feedback bit would stay 0 and the noise would
    // be a constant.
    uint32_t lfsr = 0x7fff;
    double noise_value = 1.0;
    // Where the note's first sample lands; a note of a looping song may start past the end.
    auto at = static_cast<size_t>(wrap ? start % size : start);
    // Pitch and level are worked out once a block; within it the level moves in a straight line.
    for (int64_t block = 0; block < count; block += kControlStep) {
        const int64_t block_end = std::min(count, block + kControlStep);
        const double t = static_cast<double>(block) / kSampleRate;
        // The slide is spread over the whole note, release included.
        double octaves = slide_octaves * static_cast<double>(block) / static_cast<double>(count);
        if (note.vibrato_semitones != 0 && note.vibrato_hz > 0 && t > note.vibrato_delay) {
            const double depth = std::min(1.0, (t - note.vibrato_delay) / kVibratoFadeIn);
            octaves += depth * note.vibrato_semitones / 12.0 * std::sin(kTwoPi * note.vibrato_hz * t);
        }
        // Half a cycle per sample is the highest pitch the sample rate can carry. For noise a
        // cycle is one step of the shift register, and there can be up to 8 of them in a sample.
        const double dt =
            std::min(note.freq * std::exp2(octaves) / kSampleRate, note.wave == Wave::noise ? 8.0 : 0.5);
        double level = level_at(block);
        const double level_step = (level_at(block_end) - level) / static_cast<double>(block_end - block);

        for (int64_t i = block; i < block_end; ++i) {
            // With wrap on, this carries the note from the end of the loop to its beginning.
            if (at == buffer.size()) {
                if (!wrap) return;
                at = 0;
            }
            double v = 0.0;
            switch (note.wave) {
                case Wave::square: {
                    // At the falling edge, where phase equals duty, this is 0. With duty 0.25 and
                    // phase 0.1 it is 0.85, still short of the edge.
                    double falling = phase + 1.0 - duty;  // the phase measured from the falling edge
                    if (falling >= 1.0) falling -= 1.0;
                    v = (phase < duty ? 1.0 : -1.0) + poly_blep(phase, dt) - poly_blep(falling, dt) - dc;
                    break;
                }
                // A triangle has corners but no jumps, so it needs no edge correction.
                case Wave::triangle: v = 4.0 * std::abs(phase - 0.5) - 1.0; break;
                case Wave::saw: v = 2.0 * phase - 1.0 - poly_blep(phase, dt); break;
                case Wave::noise: v = noise_value; break;
            }
            buffer[at++] += static_cast<float>(v * level);
            level += level_step;

            phase += dt;
            // A loop rather than a single test, because noise can pass several whole cycles in one
            // sample and the register must step once for each.
            while (phase >= 1.0) {
                phase -= 1.0;
                if (note.wave == Wave::noise) {
                    // 15-bit shift register, taps 0 and 1: the noise of the old sound chips.
                    const uint32_t bit = (lfsr ^ (lfsr >> 1)) & 1u;
                    lfsr = (lfsr >> 1) | (bit << 14);
                    noise_value = (lfsr & 1u) ? 1.0 : -1.0;
                }
            }
        }
    }
}

// --- Notation --------------------------------------------------------------------------------------

struct Token {
    std::string text;
    int repeat = 0;  // for a closing bracket: its count
    enum Kind { word, open, close } kind = word;
};

// Splits the text into words and brackets. Bar lines separate words like spaces do and are
// otherwise ignored, so nothing checks that bars are full.
bool lex(std::string_view text, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < text.size()) {
        const char c = text[i];
        if (is_space(c) || c == '|') {
            ++i;
        } else if (c == '[') {
            out.push_back({"[", 0, Token::open});
            ++i;
        } else if (c == ']') {
            size_t j = i + 1;
            int count = 0;
            // Stopping once the count reaches 1000 keeps it at 9999 or less, so it cannot
            // overflow. With no digits it stays 0 and is refused below.
            while (j < text.size() && text[j] >= '0' && text[j] <= '9' && count < 1000) {
                count = count * 10 + (text[j] - '0');
                ++j;
            }
            if (count <= 0) {
                error = "a ']' needs a repeat count of 1 or more";
                return false;
            }
            out.push_back({"]", count, Token::close});
            i = j;
        } else {
            size_t j = i;
            while (j < text.size() && !is_space(text[j]) && text[j] != '[' && text[j] != ']' &&
                   text[j] != '|')
                ++j;
            out.push_back({std::string(text.substr(i, j - i)), 0, Token::word});
            i = j;
        }
    }
    return true;
}

// Writes the words with every repeat spelled out.
bool expand(const std::vector<Token>& tokens, size_t& i, int depth, std::vector<std::string>& out,
            std::string& error) {
    // The index is shared by all levels of the recursion. An inner call stops on its ']' without
    // stepping over it, and the caller reads the count there: "[C4 E4]2 G4" gives C4 E4 C4 E4 G4.
    // Running out of tokens is success at depth 0 and an unclosed '[' for an inner call's caller.
    while (i < tokens.size()) {
        const Token& tok = tokens[i];
        if (tok.kind == Token::word) {
            out.push_back(tok.text);
            ++i;
        } else if (tok.kind == Token::open) {
            // Bounds the recursion, and with it how far nested counts can multiply the words.
            if (depth >= 8) {
                error = "repeats nested too deep";
                return false;
            }
            ++i;
            std::vector<std::string> inner;
            if (!expand(tokens, i, depth + 1, inner, error)) return false;
            if (i >= tokens.size()) {
                error = "a '[' is never closed";
                return false;
            }
            const int count = tokens[i].repeat;
            ++i;
            for (int k = 0; k < count; ++k) out.insert(out.end(), inner.begin(), inner.end());
        } else {
            if (depth == 0) {
                error = "a ']' with no '['";
                return false;
            }
            return true;  // the caller reads the count
        }
    }
    return true;
}

// Tells lengths from other words by the first character alone. parse_length decides whether it is
// a valid one.
bool is_length(const std::string& w) { return !w.empty() && w[0] >= '0' && w[0] <= '9'; }

// "4", "4.", "2+8", "8.+16": a length in beats.
bool parse_length(const std::string& w, double& beats) {
    beats = 0;
    size_t i = 0;
    while (i < w.size()) {
        int value = 0;
        size_t digits = 0;
        while (i < w.size() && w[i] >= '0' && w[i] <= '9' && digits < 3) {
            value = value * 10 + (w[i] - '0');
            ++i;
            ++digits;
        }
        static constexpr int allowed[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
        if (digits == 0 || std::find(std::begin(allowed), std::end(allowed), value) == std::end(allowed)) {
            return false;
        }
        // A quarter note is one beat, so "4" is 1, and a dot adds half. "8.+16" is 0.5 * 1.5 +
        // 0.25 = 1 beat.
        double part = 4.0 / value;
        if (i < w.size() && w[i] == '.') {
            part *= 1.5;
            ++i;
        }
        beats += part;
        if (i < w.size()) {
            // A part may be followed only by '+' and another part, so "4+" and "4.5" are refused.
            if (w[i] != '+' || i + 1 == w.size()) return false;
            ++i;
        }
    }
    return beats > 0;
}

// Reads a letter, an optional '#' or 'b' and one octave digit from 0 to 8. A4 is (4 + 1) * 12 + 9
// = 69. The accidental is applied within the written octave, so Cb4 is 59, the same key as B3.
bool parse_pitch(const std::string& w, int& midi) {
    static constexpr int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (w.size() < 2 || w[0] < 'A' || w[0] > 'G') return false;
    int n = semitone[w[0] - 'A'];
    size_t i = 1;
    if (w[i] == '#' || w[i] == 'b') {
        n += w[i] == '#' ? 1 : -1;
        ++i;
    }
    if (i + 1 != w.size() || w[i] < '0' || w[i] > '8') return false;
    midi = (w[i] - '0' + 1) * 12 + n;
    return midi >= 0 && midi <= 127;
}

}  // namespace

// When the last release has died away, in seconds. Negative holds and releases count as 0, as they
// do in render_one.
double sounding_length(const Notes& notes) {
    double end = 0;
    for (const Note& n : notes)
        end = std::max(end, n.at + std::max(0.0, n.hold) + std::max(0.0, n.env.release));
    return end;
}

void render_notes(const Notes& notes, double offset_seconds, std::vector<float>& buffer, bool wrap) {
    for (const Note& n : notes) render_one(n, offset_seconds, buffer, wrap);
}

// Scales the whole buffer so that its loudest sample lands on peak, whatever the notes' volumes
// add up to. With a loudest sample of 2.0 and a peak of 0.5 the factor is 8191.75. Volumes
// therefore set the balance between notes, not the final loudness.
std::vector<int16_t> to_pcm(const std::vector<float>& buffer, double peak) {
    float loudest = 0;
    for (float s : buffer) loudest = std::max(loudest, std::abs(s));
    std::vector<int16_t> out(buffer.size(), 0);
    // Silence has no loudest sample to divide by and stays all zeros.
    if (loudest <= 0) return out;
    const double scale = std::clamp(peak, 0.0, 1.0) * 32767.0 / loudest;
    for (size_t i = 0; i < buffer.size(); ++i) {
        const double v = std::round(buffer[i] * scale);
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

std::vector<int16_t> render_effect(const Notes& notes, double peak) {
    // Sized up front to save regrowing. A note's start and length are rounded separately, so
    // render_one may still add a sample at the end.
    std::vector<float> buffer(static_cast<size_t>(samples_for(sounding_length(notes))), 0.0f);
    render_notes(notes, 0, buffer);
    return to_pcm(buffer, peak);
}

// Note 69 is 440 Hz and 12 steps double it, so 81 is 880 Hz.
double midi_frequency(int midi) { return 440.0 * std::exp2((midi - 69) / 12.0); }

// Turns one track's text into events with a start and a length in beats. A length carries on until
// the next one: "C4 8 E4 G4 2" gives 0.5, 0.5 and 2 beats, starting at 0, 0.5 and 1. Repeats are
// spelled out first, so the carried length also passes from one round to the next.
bool parse_track(std::string_view text, const std::vector<Hit>& hits, ParsedTrack& out, std::string& error) {
    out = {};
    std::vector<Token> tokens;
    if (!lex(text, tokens, error)) return false;
    std::vector<std::string> words;
    size_t at = 0;
    if (!expand(tokens, at, 0, words, error)) return false;

    double length = 1.0;  // a quarter until the first length is written
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A length is consumed together with its note further down, so one met here is either the
        // first word or the second length in a row.
        if (is_length(w)) {
            error = "length '" + w + "' follows no note";
            return false;
        }
        SongEvent ev;
        ev.beat = out.beats;
        // Hits are looked up first, so a hit named like a pitch hides that pitch in its track.
        const auto hit = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.name == w; });
        if (hit != hits.end()) {
            ev.hit = static_cast<int>(hit - hits.begin());
        } else if (w != "r" && !parse_pitch(w, ev.midi)) {
            error = "'" + w + "' is neither a note, a rest nor a hit";
            return false;
        }
        if (i + 1 < words.size() && is_length(words[i + 1])) {
            ++i;
            if (!parse_length(words[i], length)) {
                error = "'" + words[i] + "' after '" + w + "' is not a length";
                return false;
            }
        }
        ev.beats = length;
        out.beats += length;
        out.events.push_back(ev);
    }
    return true;
}

namespace {

// Parses all tracks and requires them to be equally long, because they share one loop whose length
// is taken from the first. The comparison has a tolerance since lengths such as "12", a third of a
// beat, add up with rounding errors.
bool parse_song(const Song& song, std::vector<ParsedTrack>& parsed, std::string& error) {
    if (song.tracks.empty() || song.bpm <= 0) {
        error = "a song needs a tempo and at least one track";
        return false;
    }
    parsed.assign(song.tracks.size(), {});
    for (size_t t = 0; t < song.tracks.size(); ++t) {
        if (!parse_track(song.tracks[t].notes, song.tracks[t].hits, parsed[t], error)) {
            error = "track " + std::to_string(t + 1) + ": " + error;
            return false;
        }
        if (std::abs(parsed[t].beats - parsed[0].beats) > 1e-9) {
            error = "track " + std::to_string(t + 1) + " is " + std::to_string(parsed[t].beats) +
                    " beats long, the first is " + std::to_string(parsed[0].beats);
            return false;
        }
    }
    // Checking the first track is enough, as the others have just been found equal to it.
    if (parsed[0].beats <= 0) {
        error = "the song is empty";
        return false;
    }
    return true;
}

}  // namespace

bool check_song(const Song& song, std::string& error) {
    std::vector<ParsedTrack> parsed;
    return parse_song(song, parsed, error);
}

namespace {
size_t samples_of(const Song& song, const std::vector<ParsedTrack>& parsed) {
    return static_cast<size_t>(std::llround(parsed[0].beats * 60.0 / song.bpm * kSampleRate));
}
}  // namespace

// The length render_song would produce, worked out by the same samples_of but without rendering.
// It is 0 for a song that does not parse.
size_t song_samples(const Song& song) {
    std::vector<ParsedTrack> parsed;
    std::string error;
    return parse_song(song, parsed, error) ? samples_of(song, parsed) : 0;
}

// Renders one full round of the song. On failure out is left empty; a stop request also returns
// false but does not set error, so the caller has to look at its own stop token to tell the two
// apart.
bool render_song(const Song& song, double peak, std::vector<int16_t>& out, std::string& error,
                 std::stop_token stop) {
    out.clear();
    std::vector<ParsedTrack> parsed;
    if (!parse_song(song, parsed, error)) return false;
    const double beat_seconds = 60.0 / song.bpm;
    std::vector<float> mix(samples_of(song, parsed), 0.0f);
    for (size_t t = 0; t < song.tracks.size(); ++t) {
        const Track& track = song.tracks[t];
        const Instrument& ins = track.instrument;
        for (const SongEvent& ev : parsed[t].events) {
            if (stop.stop_requested()) return false;
            const double at = ev.beat * beat_seconds;
            // A rest has neither a hit nor a pitch, so it matches no branch and only takes up
            // time. A hit plays out in full: its written length moves the next event but does not
            // cut it short.
            if (ev.hit >= 0) {
                render_notes(track.hits[static_cast<size_t>(ev.hit)].notes, at, mix, true);
            } else if (ev.midi >= 0) {
                Note n;
                n.wave = ins.wave;
                n.duty = ins.duty;
                n.env = ins.env;
                n.volume = ins.volume;
                n.vibrato_hz = ins.vibrato_hz;
                n.vibrato_semitones = ins.vibrato_semitones;
                n.vibrato_delay = ins.vibrato_delay;
                n.freq = midi_frequency(ev.midi);
                // The gate scales the held part alone, and the release follows it. One beat at 120
                // bpm is 0.5 s, so a gate of 0.5 holds the note for 0.25 s.
                n.hold = ev.beats * beat_seconds * ins.gate;
                render_one(n, at, mix, true);
            }
        }
    }
    out = to_pcm(mix, peak);
    return true;
}

}  // namespace engine
