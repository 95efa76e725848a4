// lumeno-sounds: writes the hub's sound effects and music loops as 16-bit mono WAV files.
// Everything is synthesised from a few oscillators, envelopes and a seeded noise source, so the
// same program always writes the same bytes.
//
//   lumeno-sounds <output-directory>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every generator and the WAV header share this rate. A time becomes an index by int(seconds *
// kRate), so 0.5 s is sample 11025.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

// A linear congruential generator whose 32-bit arithmetic wraps. Each new Noise starts from the
// same seed and so repeats the same sequence.
struct Noise
{
    uint32_t state = 0x1234567u;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator, and maps the other 24
        // to a range from -1 up to, but not including, 1.
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

// Note 69 is 440 Hz and 12 steps double it, so 57 gives 220 Hz. Fractions are valid, and the glide
// and vibrato in note() rely on that.
double midiHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

enum class Wave { Sine, Triangle, Square, Saw, Bell };

// `phase` counts cycles, not radians. Only its fraction is used, so callers can let it grow.
double osc(Wave wave, double phase)
{
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2 * kPi * p);
    case Wave::Triangle:
        // Starts at its peak: p = 0 gives 1, p = 0.25 gives 0 and p = 0.5 gives -1.
        return 4.0 * std::abs(p - 0.5) - 1.0;
    case Wave::Square: // softened: the first odd harmonics only
        return (std::sin(2 * kPi * p) + std::sin(6 * kPi * p) / 3 + std::sin(10 * kPi * p) / 5) * 0.8;
    case Wave::Saw:
        return (std::sin(2 * kPi * p) - std::sin(4 * kPi * p) / 2 + std::sin(6 * kPi * p) / 3
                   - std::sin(8 * kPi * p) / 4)
            * 0.6;
    case Wave::Bell:
        return std::sin(2 * kPi * p) * 0.7 + std::sin(2 * kPi * p * 2.76) * 0.2
            + std::sin(2 * kPi * p * 5.4) * 0.1;
    }
    return 0;
}

// Times are in seconds and sustain is a fraction of the full level 1. Braced lists at the calls
// fill the fields in the order attack, decay, sustain, release.
struct Env
{
    double attack = 0.005, decay = 0.1, sustain = 0.6, release = 0.08;
    // A zero attack or decay skips its own branch, so neither is ever a divisor of zero.
    double at(double t, double length) const
    {
        if (t < 0)
            return 0;
        double level;
        if (t < attack)
            level = t / attack;
        else if (t < attack + decay)
            level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
        else
            level = sustain;
        // The release scales whatever level the curve has reached, so a note let go during its
        // decay fades without a jump: the first note of join() is still near 0.59 when its release
        // begins at 0.09 s.
        if (t > length)
            level *= std::max(0.0, 1.0 - (t - length) / release);
        return level;
    }
    double total(double length) const { return length + release; }
};

// Adds one note; with `wrap` the tail that passes the end comes back at the start (loops).
void note(Buffer &b, double start, double length, double midi, Wave wave, double gain, Env env = {},
    bool wrap = false, double glide = 0.0, double vibrato = 0.0)
{
    // `start` must be zero or more, as the loop checks only the upper end of the buffer.
    const int first = int(start * kRate);
    const int count = int(env.total(length) * kRate);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // Pitch moves in semitones: `glide` is reached in a straight line at `length` and held
        // through the release, and `vibrato` is the depth of a 5.5 Hz swing. The 1e-3 floor keeps
        // a zero length from dividing 0 by 0.
        const double m = midi + glide * std::min(1.0, t / std::max(length, 1e-3))
            + vibrato * std::sin(2 * kPi * 5.5 * t);
        // The phase is summed sample by sample rather than computed from t, so a changing pitch
        // bends the wave without breaks.
        phase += midiHz(m) / kRate;
        int at = first + i;
        // A one-shot effect stops at the end, while a loop folds the index back: in a buffer of
        // 1000 samples, 1003 lands on 3.
        if (at >= int(b.size())) {
            if (!wrap)
                break;
            at %= int(b.size());
        }
        // Adding lets notes overlap. The sum may pass 1 until normalise() scales it.
        b[at] += osc(wave, phase) * env.at(t, length) * gain;
    }
}

// Draws from the caller's `n`, so hits that share it continue one sequence, and adding or moving a
// hit changes the noise of those after it.
void noiseHit(
    Buffer &b, Noise &n, double start, double length, double gain, double lowpass, bool wrap = false)
{
    const int first = int(start * kRate);
    const int count = int(length * kRate);
    double y = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // One-pole low-pass: y moves by the fraction `lowpass` towards each new sample. A value of
        // 1 would leave the noise as it is, while the 0.08 in explosion() leaves mostly rumble.
        y += lowpass * (n.next() - y);
        int at = first + i;
        if (at >= int(b.size())) {
            if (!wrap)
                break;
            at %= int(b.size());
        }
        // The decay is tied to the length and ends near exp(-6), about 0.25 % of the start, so the
        // cut is hardly heard.
        b[at] += y * gain * std::exp(-t * 6.0 / length);
    }
}

// A sine that drops quickly from 155 Hz towards 45 Hz. Its life is fixed at 0.25 s, by when it has
// decayed to about 3 %.
void kick(Buffer &b, double start, double gain, bool wrap)
{
    const int first = int(start * kRate);
    double phase = 0;
    for (int i = 0; i < int(0.25 * kRate); ++i) {
        const double t = double(i) / kRate;
        phase += (45.0 + 110.0 * std::exp(-t * 30.0)) / kRate;
        int at = first + i;
        if (at >= int(b.size())) {
            if (!wrap)
                break;
            at %= int(b.size());
        }
        b[at] += std::sin(2 * kPi * phase) * std::exp(-t * 14.0) * gain;
    }
}

Buffer silence(double seconds)
{
    return Buffer(size_t(seconds * kRate), 0.0);
}

// Divides by the loudest sample and bends the result with tanh, so the loudest lands on `peak` and
// quieter ones are lifted: half the maximum comes out at about 0.64 of `peak`.
void normalise(Buffer &b, double peak)
{
    // The floor above zero keeps a silent buffer at zeros instead of NaN.
    double m = 1e-9;
    for (double v : b)
        m = std::max(m, std::abs(v));
    for (double &v : b)
        v = std::tanh(v / m * 1.2) / std::tanh(1.2) * peak;
}

// Short fades at both ends of an effect, so it never clicks.
void edges(Buffer &b)
{
    // 55 samples, about 2.5 ms, or half of a shorter buffer so that the two fades can't overlap.
    // An empty buffer gives n = 0 and the loop doesn't run.
    const int n = std::min<int>(int(b.size()) / 2, kRate / 400);
    for (int i = 0; i < n; ++i) {
        b[i] *= double(i) / n;
        b[b.size() - 1 - i] *= double(i) / n;
    }
}

bool writeWav(const std::string &path, const Buffer &b)
{
    // Replaces an existing file but creates no directory, so a missing output directory fails
    // here.
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    // Both helpers copy bytes as the machine holds them. WAV fields are little-endian, so this
    // counts on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    const uint32_t data = uint32_t(b.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36.
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    // The format chunk: its size, PCM, one channel, sample rate, bytes per second, bytes per
    // sample, bits per sample. Another depth or channel count must change these together with
    // `data`.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    for (double v : b) {
        // The clamp comes before the cast because int16_t can't hold larger values. Scaling by
        // 32767 treats both signs alike: -1 becomes -32767.
        const auto s = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        u16(uint16_t(s));
    }
    return bool(out);
}

// ---- Effects -------------------------------------------------------------------------------

Buffer click()
{
    // The buffer must cover start + length + release of the last note or its tail is cut; here
    // 0.012 + 0.02 = 0.032 s fits.
    Buffer b = silence(0.05);
    note(b, 0, 0.012, 98, Wave::Sine, 1.0, { 0.001, 0.01, 0.2, 0.02 });
    normalise(b, 0.6);
    edges(b);
    return b;
}

Buffer tab()
{
    Buffer b = silence(0.11);
    note(b, 0, 0.03, 84, Wave::Triangle, 0.8, { 0.002, 0.03, 0.3, 0.04 });
    note(b, 0.035, 0.03, 91, Wave::Sine, 0.6, { 0.002, 0.03, 0.3, 0.04 });
    normalise(b, 0.55);
    edges(b);
    return b;
}

Buffer join()
{
    Buffer b = silence(0.42);
    note(b, 0.0, 0.09, 84, Wave::Bell, 0.8, { 0.003, 0.15, 0.3, 0.15 });
    note(b, 0.11, 0.14, 91, Wave::Bell, 0.9, { 0.003, 0.2, 0.3, 0.15 });
    normalise(b, 0.7);
    edges(b);
    return b;
}

Buffer winner()
{
    Buffer b = silence(1.9);
    const double notes[] = { 72, 76, 79, 84 };
    for (int i = 0; i < 4; ++i)
        note(b, i * 0.13, 0.12, notes[i], Wave::Square, 0.5, { 0.004, 0.08, 0.6, 0.08 });
    // The closing chord rings until 0.56 + 0.8 + 0.45 = 1.81 s, just inside the buffer.
    for (double n : { 72.0, 76.0, 79.0, 84.0, 88.0 })
        note(b, 0.56, 0.8, n, Wave::Saw, 0.28, { 0.01, 0.3, 0.5, 0.45 }, false, 0, 0.12);
    note(b, 0.56, 0.8, 48, Wave::Triangle, 0.6, { 0.01, 0.3, 0.6, 0.4 });
    Noise n;
    noiseHit(b, n, 0.56, 0.5, 0.25, 0.6);
    normalise(b, 0.8);
    edges(b);
    return b;
}

Buffer loser()
{
    Buffer b = silence(1.7);
    const double notes[] = { 67, 66, 65 };
    for (int i = 0; i < 3; ++i)
        note(b, i * 0.3, 0.26, notes[i], Wave::Saw, 0.6, { 0.01, 0.1, 0.7, 0.06 }, false, 0, 0.1);
    // The last note sags by 1.2 semitones with a deeper vibrato, and the bass below glides by the
    // same amount to keep the interval.
    note(b, 0.9, 0.55, 64, Wave::Saw, 0.6, { 0.01, 0.1, 0.7, 0.25 }, false, -1.2, 0.35);
    note(b, 0.9, 0.55, 40, Wave::Triangle, 0.5, { 0.01, 0.1, 0.7, 0.25 }, false, -1.2);
    normalise(b, 0.75);
    edges(b);
    return b;
}

Buffer line()
{
    Buffer b = silence(0.16);
    note(b, 0, 0.05, 81, Wave::Triangle, 0.9, { 0.002, 0.06, 0.2, 0.06 }, false, -5);
    normalise(b, 0.6);
    edges(b);
    return b;
}

Buffer fillSquare()
{
    Buffer b = silence(0.45);
    note(b, 0.0, 0.08, 88, Wave::Bell, 0.7, { 0.002, 0.2, 0.2, 0.2 });
    note(b, 0.06, 0.1, 95, Wave::Bell, 0.6, { 0.002, 0.25, 0.2, 0.2 });
    normalise(b, 0.7);
    edges(b);
    return b;
}

Buffer endLoading()
{
    Buffer b = silence(0.7);
    note(b, 0, 0.25, 72, Wave::Triangle, 0.5, { 0.02, 0.2, 0.5, 0.05 }, false, 12);
    // Begins while the slide is still fading out at 0.30 s. Its own tail would end at 0.72 s, so
    // note() drops the last 0.02 s and edges() smooths the cut.
    note(b, 0.27, 0.2, 91, Wave::Bell, 0.9, { 0.003, 0.3, 0.3, 0.25 });
    normalise(b, 0.7);
    edges(b);
    return b;
}

Buffer correct()
{
    Buffer b = silence(0.45);
    note(b, 0.0, 0.08, 79, Wave::Sine, 0.8, { 0.003, 0.1, 0.5, 0.1 });
    note(b, 0.09, 0.16, 83, Wave::Sine, 0.8, { 0.003, 0.1, 0.5, 0.2 });
    note(b, 0.09, 0.16, 95, Wave::Sine, 0.25, { 0.003, 0.1, 0.5, 0.2 });
    normalise(b, 0.7);
    edges(b);
    return b;
}

Buffer incorrect()
{
    Buffer b = silence(0.4);
    note(b, 0.0, 0.12, 46, Wave::Square, 0.8, { 0.003, 0.05, 0.8, 0.03 });
    note(b, 0.16, 0.16, 45, Wave::Square, 0.8, { 0.003, 0.05, 0.8, 0.05 });
    normalise(b, 0.6);
    edges(b);
    return b;
}

Buffer drowning()
{
    Buffer b = silence(0.9);
    note(b, 0, 0.7, 72, Wave::Sine, 0.7, { 0.01, 0.2, 0.7, 0.1 }, false, -24, 0.6);
    // Six short blips over the long fall, each starting two semitones lower than the one before
    // but rising by 7 itself.
    for (int i = 0; i < 6; ++i)
        note(b, 0.1 + i * 0.11, 0.03, 84 - i * 2, Wave::Sine, 0.35, { 0.002, 0.03, 0.1, 0.03 }, false, 7);
    normalise(b, 0.7);
    edges(b);
    return b;
}

Buffer explosion()
{
    Buffer b = silence(1.1);
    Noise n;
    noiseHit(b, n, 0, 1.0, 1.0, 0.08);
    // Continues the sequence of the first hit instead of repeating it, and its higher `lowpass`
    // adds a bright crack to the rumble.
    noiseHit(b, n, 0, 0.2, 0.5, 0.5);
    kick(b, 0, 1.2, false);
    normalise(b, 0.85);
    edges(b);
    return b;
}

Buffer bombTimer()
{
    // Two ticks a second, looping.
    Buffer b = silence(1.0);
    note(b, 0.0, 0.02, 93, Wave::Square, 0.8, { 0.001, 0.02, 0.1, 0.02 });
    note(b, 0.5, 0.02, 88, Wave::Square, 0.7, { 0.001, 0.02, 0.1, 0.02 });
    // No edges() here: the second tick is over by 0.54 s, so the loop already joins in silence.
    normalise(b, 0.55);
    return b;
}

// ---- Music loops ---------------------------------------------------------------------------

struct Song
{
    double bpm;
    int root; // MIDI note of the key
    // No bar may have an empty list, as music() reads chord[0] and takes a remainder by the list's
    // size.
    std::vector<std::vector<int>> chords; // one per bar, intervals above the root
    Wave lead;
    Wave pad;
    std::vector<int> melody; // eighth notes over the loop, interval above root, -99 rest
    bool fourOnFloor;
    // How late the odd eighths come, as a fraction of an eighth: 0.15 at 100 bpm is 0.045 s, and 0
    // plays straight.
    double swing;
};

Buffer music(const Song &s)
{
    const int bars = int(s.chords.size());
    const double beat = 60.0 / s.bpm;
    // Exactly the bars, with no room for tails: 4 bars at 100 bpm are 9.6 s. The calls below wrap,
    // so what rings past the end sounds under the start. Fading the ends would leave a gap at the
    // seam.
    Buffer b = silence(bars * 4 * beat);
    Noise n;
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        const auto &chord = s.chords[bar];
        // The 0.3 s release carries each pad 0.25 s into the next bar, so the chords blend.
        for (int v : chord)
            note(b, t0, 4 * beat - 0.05, s.root + v, s.pad, 0.10, { 0.15, 0.5, 0.7, 0.3 }, true);
        for (int e = 0; e < 8; ++e) {
            const double t = t0 + e * beat / 2 + (e % 2 ? s.swing * beat / 2 : 0);
            // Bass: root and fifth, on the beats and the offbeat before each bar's end.
            if (e % 2 == 0 || e == 7) {
                // Two octaves below the chord's first interval, and a fifth higher on the third
                // beat. Root 60 with chord[0] = -3 gives note 33, then 40.
                const int v = (e == 4 ? chord[0] + 7 : chord[0]) - 24;
                note(b, t, beat * 0.4, s.root + v, Wave::Triangle, 0.45, { 0.005, 0.1, 0.6, 0.05 }, true);
            }
            // Arpeggio on the chord.
            note(b, t, beat * 0.2, s.root + 12 + chord[e % chord.size()], Wave::Triangle, 0.10,
                { 0.003, 0.08, 0.3, 0.05 }, true);
            // Drums.
            noiseHit(b, n, t, 0.04, e % 2 ? 0.10 : 0.16, 0.9, true);
            // Beats one and three, or all four with fourOnFloor. The longer noise hit below marks
            // beats two and four.
            if (e == 0 || e == 4 || (s.fourOnFloor && e % 2 == 0))
                kick(b, t, 0.8, true);
            if (e == 2 || e == 6)
                noiseHit(b, n, t, 0.14, 0.35, 0.35, true);
        }
    }
    const int eighths = bars * 8;
    // The shorter of the two ends the loop: entries beyond the last bar are ignored, and a short
    // melody leaves the remaining bars without a lead.
    for (int i = 0; i < eighths && i < int(s.melody.size()); ++i) {
        if (s.melody[i] == -99)
            continue;
        // Counts the -98 entries straight after this note: at 100 bpm a 7 followed by one H gives
        // len 2, so it is held for 0.6 - 0.03 = 0.57 s.
        int len = 1;
        while (i + len < int(s.melody.size()) && s.melody[i + len] == -98)
            ++len;
        // The same swing as in the bars above. Since a bar has 8 eighths, odd i falls on odd e and
        // the lead stays with the accompaniment.
        const double t = i * beat / 2 + (i % 2 ? s.swing * beat / 2 : 0);
        note(b, t, len * beat / 2 - 0.03, s.root + 12 + s.melody[i], s.lead, 0.22, { 0.01, 0.1, 0.6, 0.08 },
            true, 0, 0.08);
    }
    normalise(b, 0.7);
    return b;
}

// music() tests for both values as plain numbers, so a change here must be made there too.
constexpr int R = -99; // rest
constexpr int H = -98; // hold the previous note

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumeno-sounds <output-directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Out
    {
        const char *name;
        Buffer buffer;
    };
    const std::vector<int> maj = { 0, 4, 7 };
    // All sounds are held in memory before the first file is written. Their order doesn't affect
    // the samples, as each generator that needs noise starts its own.
    std::vector<Out> outs;
    outs.push_back({ "click", click() });
    outs.push_back({ "tab", tab() });
    outs.push_back({ "join", join() });
    outs.push_back({ "winner", winner() });
    outs.push_back({ "loser", loser() });
    outs.push_back({ "line", line() });
    outs.push_back({ "fill_square", fillSquare() });
    outs.push_back({ "end_loading", endLoading() });
    outs.push_back({ "correct", correct() });
    outs.push_back({ "incorrect", incorrect() });
    outs.push_back({ "drowning", drowning() });
    outs.push_back({ "explosion", explosion() });
    outs.push_back({ "bomb_timer", bombTimer() });
    // The main menu: relaxed, major, I–vi–IV–V.
    outs.push_back({ "music_menu",
        music(
            { 100, 60, { { 0, 4, 7 }, { -3, 0, 4 }, { 5, 9, 12 }, { 7, 11, 14 } }, Wave::Bell, Wave::Triangle,
                { 7, H, 4, 7, 9, H, 7, R, 4, H, 0, 4, 5, H, R, R, 5, H, 9, 12, 11, H, 9, R, 7, H, 11, H, 14,
                    H, R, R },
                false, 0.15 }) });
    // Battle Brains: driving minor.
    outs.push_back({ "music_battle_brains",
        music({ 128, 57, { { 0, 3, 7 }, { -4, 0, 3 }, { -2, 2, 5 }, { -5, -1, 2 } }, Wave::Square, Wave::Saw,
            { 0, 3, 7, 3, 12, H, 10, 7, 8, 7, 3, R, 0, R, 3, 5, 5, 7, 10, 7, 14, H, 12, 10, 7, H, 5, 2, -1, H,
                R, R },
            true, 0.0 }) });
    // Tap Fast: quick and bright.
    outs.push_back({ "music_tap_fast",
        music({ 150, 64, { maj, { 5, 9, 12 }, { 7, 11, 14 }, maj }, Wave::Square, Wave::Triangle,
            { 12, 7, 4, 7, 12, 7, 16, 14, 12, 9, 5, 9, 12, 9, 17, 16, 14, 11, 7, 11, 14, 11, 19, 17, 16, H,
                12, H, 7, 4, 0, R },
            true, 0.0 }) });
    // Quiz Wars: curious, suspended.
    outs.push_back({ "music_quiz_wars",
        music({ 112, 62, { { 0, 5, 7 }, { 0, 4, 7 }, { -2, 2, 5 }, { -5, 0, 2 } }, Wave::Bell, Wave::Sine,
            { 0, R, 5, R, 7, H, 5, 4, 2, R, 4, R, 7, H, R, R, 5, R, 9, R, 10, H, 9, 7, 2, R, 5, 7, 9, H, R,
                R },
            false, 0.2 }) });
    // Dots and Boxes: calm and thoughtful.
    outs.push_back({ "music_dots_and_boxes",
        music({ 96, 65, { { 0, 4, 7 }, { 2, 5, 9 }, { -1, 2, 7 }, { 0, 4, 7 } }, Wave::Triangle, Wave::Sine,
            { 12, H, 11, 9, 7, H, R, 4, 5, H, 9, H, 7, H, R, R, 11, H, 9, 7, 5, H, 2, R, 4, H, 7, H, 12, H, R,
                R },
            false, 0.1 }) });
    int failed = 0;
    for (const Out &o : outs) {
        const std::string path = dir + "/" + o.name + ".wav";
        if (!writeWav(path, o.buffer)) {
            std::fprintf(stderr, "lumeno-sounds: cannot write %s\n", path.c_str());
            // The remaining files are still written after a failure. One failure is enough for
            // exit code 1, while 2 means wrong usage.
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
