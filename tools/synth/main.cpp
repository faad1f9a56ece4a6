// pinfish_synth OUTDIR: writes every sound clip of the game as 16-bit mono 44.1 kHz WAV.
// All audio is synthesised here so the repository carries no recorded sound. The output is
// byte-for-byte the same on every run: a fixed-seed generator, a sine table, no clocks.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586476925286766559;

using Buffer = std::vector<float>;

// Table sine with linear interpolation: fast, and identical wherever the table is identical.
class SineTable {
 public:
  static constexpr int kSize = 4096;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) table_[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
  }
  // phase in cycles; any real value
  float operator()(double phase) const {
    double p = phase - std::floor(phase);
    double x = p * kSize;
    int i = static_cast<int>(x);
    if (i >= kSize) i = kSize - 1;
    float f = static_cast<float>(x - i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  std::array<float, kSize + 1> table_{};
};

const SineTable& Sin() {
  static const SineTable t;
  return t;
}

// Small fixed-seed generator (xorshift32) so noise is the same on every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // uniform in [-1, 1)
  float White() { return static_cast<float>(Next() >> 8) / 8388608.0f - 1.0f; }
  // uniform in [0, 1)
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }

 private:
  uint32_t s_;
};

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Adds src into dst at sample offset, growing nothing: dst must be long enough or the tail is cut.
void MixInto(Buffer& dst, const Buffer& src, int offset, float gain) {
  for (size_t i = 0; i < src.size(); ++i) {
    long j = offset + static_cast<long>(i);
    if (j < 0) continue;
    if (j >= static_cast<long>(dst.size())) break;
    dst[j] += src[i] * gain;
  }
}

// Attack/decay shape used by most one-shot sounds: linear rise then exponential fall.
float AttackDecay(double t, double attack, double decayTau) {
  if (t < 0) return 0.0f;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / decayTau));
}

// Ramps both ends to exact silence so a clip never starts or stops on a step.
void FadeEnds(Buffer& b, double inSeconds, double outSeconds) {
  int in = std::min<int>(Samples(inSeconds), static_cast<int>(b.size()));
  int out = std::min<int>(Samples(outSeconds), static_cast<int>(b.size()));
  for (int i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / in;
  for (int i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / out;
}

void RemoveDc(Buffer& b) {
  // one-pole high-pass at ~20 Hz
  float prevIn = 0, prevOut = 0;
  const float r = 0.9972f;
  for (float& s : b) {
    float out = s - prevIn + r * prevOut;
    prevIn = s;
    prevOut = out;
    s = out;
  }
}

void Normalise(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::fabs(s));
  if (m <= 0) return;
  float g = peak / m;
  for (float& s : b) s *= g;
}

void LowPass(Buffer& b, double cutoffHz) {
  const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / kRate));
  float y = 0;
  for (float& s : b) {
    y += a * (s - y);
    s = y;
  }
}

// ---------------------------------------------------------------------------------------------
// Instruments

// Plucked string (delay line with an averaging filter): warm and cheap.
Buffer Pluck(double hz, double seconds, double brightness, uint32_t seed) {
  Buffer out(Samples(seconds));
  // The averaging filter adds half a sample of delay.
  int period = std::max(2, static_cast<int>(std::lround(kRate / hz - 0.5)));
  std::vector<float> line(period);
  Noise n(seed);
  float prev = 0, prev2 = 0;
  for (float& v : line) {
    // Twice-smoothed noise burst: a soft pick rather than a scratchy one.
    float w = n.White();
    prev += static_cast<float>(brightness) * (w - prev);
    prev2 += static_cast<float>(brightness) * (prev - prev2);
    v = prev2;
  }
  float mean = 0;
  for (float v : line) mean += v;
  mean /= period;
  for (float& v : line) v -= mean;
  // Loss per pass so that higher notes do not ring disproportionately shorter.
  const float decay = static_cast<float>(std::pow(0.001, 1.0 / (hz * 1.6 * std::max(seconds, 0.05))));
  int idx = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    int next = (idx + 1) % period;
    float s = line[idx];
    out[i] = s;
    line[idx] = decay * 0.5f * (s + line[next]);
    idx = next;
  }
  FadeEnds(out, 0.004, 0.01);
  return out;
}

// Additive tone with a partial list (ratio, amplitude) and a frequency glide.
struct Partial {
  double ratio;
  double amp;
};

Buffer Tone(double hzFrom, double hzTo, double seconds, const std::vector<Partial>& partials,
            double attack, double decayTau, double vibratoHz = 0, double vibratoDepth = 0) {
  Buffer out(Samples(seconds));
  const auto& sin = Sin();
  std::vector<double> phase(partials.size(), 0.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double k = seconds > 0 ? t / seconds : 0;
    double hz = hzFrom * std::pow(hzTo / hzFrom, k);
    if (vibratoHz > 0) hz *= 1.0 + vibratoDepth * sin(vibratoHz * t);
    float s = 0;
    for (size_t p = 0; p < partials.size(); ++p) {
      phase[p] += hz * partials[p].ratio / kRate;
      double f = hz * partials[p].ratio;
      if (f < kRate * 0.45) s += static_cast<float>(partials[p].amp) * sin(phase[p]);
    }
    out[i] = s * AttackDecay(t, attack, decayTau);
  }
  FadeEnds(out, 0.001, 0.006);
  return out;
}

// Bell: inharmonic partials, each dying at its own rate.
Buffer Bell(double hz, double seconds, double decayTau) {
  struct P {
    double ratio, amp, tau;
  };
  const P parts[] = {{1.0, 1.0, 1.0}, {2.0, 0.45, 0.6}, {2.76, 0.35, 0.45}, {5.4, 0.18, 0.25},
                     {8.93, 0.08, 0.15}};
  Buffer out(Samples(seconds));
  const auto& sin = Sin();
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float s = 0;
    for (const P& p : parts) {
      double f = hz * p.ratio;
      if (f >= kRate * 0.45) continue;
      s += static_cast<float>(p.amp * std::exp(-t / (decayTau * p.tau))) * sin(f * t);
    }
    out[i] = s * static_cast<float>(std::min(1.0, t / 0.002));
  }
  FadeEnds(out, 0.001, 0.01);
  return out;
}

// Soft pad: two slightly detuned voices of a few partials, slow attack and release.
Buffer PadNote(double hz, double seconds, double attack, double release) {
  Buffer out(Samples(seconds));
  const auto& sin = Sin();
  const double detune[2] = {0.9985, 1.0015};
  const double amps[4] = {1.0, 0.35, 0.15, 0.06};
  double phase[2][4] = {};
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = 1.0;
    if (t < attack) env = t / attack;
    double tr = seconds - t;
    if (tr < release) env = std::min(env, tr / release);
    env = env * env * (3 - 2 * env);  // smoothstep: no corners in the envelope
    float s = 0;
    for (int v = 0; v < 2; ++v) {
      for (int p = 0; p < 4; ++p) {
        phase[v][p] += hz * detune[v] * (p + 1) / kRate;
        s += static_cast<float>(amps[p]) * sin(phase[v][p]);
      }
    }
    // slow breathing tremolo
    s *= static_cast<float>(0.85 + 0.15 * sin(0.25 * t + hz * 0.001));
    out[i] = s * static_cast<float>(env);
  }
  return out;
}

// Round bass: sine plus a little second harmonic, plucked envelope.
Buffer BassNote(double hz, double seconds) {
  Buffer b = Tone(hz, hz, seconds, {{1.0, 1.0}, {2.0, 0.25}, {3.0, 0.08}}, 0.01, seconds * 0.3);
  FadeEnds(b, 0.0, 0.03);  // a low note needs a longer tail ramp than the default
  return b;
}

// Short filtered noise tick for a light rhythm.
Buffer Shaker(double seconds, uint32_t seed) {
  Buffer out(Samples(seconds));
  Noise n(seed);
  float prevIn = 0, hp = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float w = n.White();
    hp = 0.6f * (hp + w - prevIn);
    prevIn = w;
    out[i] = hp * AttackDecay(t, 0.002, 0.018);
  }
  FadeEnds(out, 0.001, 0.004);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Effects

Buffer PinPull() {
  const double len = 0.42;
  Buffer out(Samples(len));
  const auto& sin = Sin();
  Noise n(0x5eed01);
  double ph[3] = {};
  double ratchet = 0;
  float bp1 = 0, bp2 = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    const double slide = 0.28;
    double k = std::min(1.0, t / slide);
    double hz = 520.0 * std::pow(4.2, k);
    // metallic inharmonic partials riding on the sweep
    ph[0] += hz / kRate;
    ph[1] += hz * 2.31 / kRate;
    ph[2] += hz * 3.87 / kRate;
    float metal = sin(ph[0]) + 0.5f * sin(ph[1]) + 0.28f * sin(ph[2]);
    // ratchet: the slide's teeth, speeding up with the sweep
    ratchet += (55.0 + 140.0 * k) / kRate;
    double r = ratchet - std::floor(ratchet);
    float teeth = static_cast<float>(0.55 + 0.45 * std::exp(-r * 6.0));
    // noise band that follows the pitch: the "zip"
    float w = n.White();
    float c = static_cast<float>(std::min(0.9, kTwoPi * hz * 1.5 / kRate));
    bp1 += c * (w - bp1);
    bp2 += c * (bp1 - bp2);
    float zip = (bp1 - bp2) * 2.2f;
    float env = t < slide ? static_cast<float>(std::min(1.0, t / 0.006) * (0.6 + 0.4 * k))
                          : static_cast<float>(std::exp(-(t - slide) / 0.03));
    out[i] = (0.55f * metal + zip) * teeth * env;
  }
  // the pin leaves its hole: a small metallic tink at the end of the slide
  MixInto(out, Bell(2350.0, 0.14, 0.05), Samples(0.275), 0.5f);
  RemoveDc(out);
  FadeEnds(out, 0.001, 0.01);
  Normalise(out, 0.8f);
  return out;
}

Buffer Win() {
  const double len = 1.45;
  Buffer out(Samples(len));
  const double notes[] = {72, 76, 79, 84, 88};  // C major arpeggio up to E6
  const std::vector<Partial> bright = {{1, 1.0}, {2, 0.3}, {3, 0.33}, {4, 0.1}, {5, 0.18}, {7, 0.07}};
  for (int i = 0; i < 5; ++i) {
    double start = 0.085 * i;
    double hz = MidiHz(notes[i]);
    MixInto(out, Tone(hz, hz, 0.6, bright, 0.004, 0.16), Samples(start), 0.5f);
    MixInto(out, Bell(hz * 2, 0.5, 0.25), Samples(start), 0.12f);
  }
  // held chord with a gentle shimmer
  const double chord[] = {72, 76, 79, 84};
  for (double c : chord) {
    double hz = MidiHz(c);
    MixInto(out, Tone(hz, hz, 1.0, {{1, 1.0}, {2, 0.25}, {3, 0.12}}, 0.02, 0.35, 5.5, 0.004),
            Samples(0.43), 0.26f);
  }
  MixInto(out, Bell(MidiHz(96), 0.9, 0.35), Samples(0.43), 0.15f);
  RemoveDc(out);
  FadeEnds(out, 0.001, 0.08);
  Normalise(out, 0.8f);
  return out;
}

// The level-complete page's jingle: a fanfare of two rising phrases that lands on a held chord.
Buffer JingleComplete() {
  const double len = 2.6;
  Buffer out(Samples(len));
  const std::vector<Partial> brass = {{1, 1.0}, {2, 0.55}, {3, 0.4}, {4, 0.22}, {5, 0.12}};
  const double notes[] = {67, 72, 76, 72, 76, 79, 84};
  const double at[] = {0.0, 0.14, 0.28, 0.5, 0.64, 0.78, 1.0};
  for (int i = 0; i < 7; ++i) {
    double hz = MidiHz(notes[i]);
    double dur = i == 6 ? 1.5 : 0.2;
    MixInto(out, Tone(hz, hz, dur, brass, 0.01, i == 6 ? 0.6 : 0.08, 5.0, i == 6 ? 0.004 : 0.0), Samples(at[i]), 0.42f);
    MixInto(out, Bell(hz * 2, 0.4, 0.2), Samples(at[i]), 0.08f);
  }
  for (double c : {60.0, 64.0, 67.0}) {
    double hz = MidiHz(c);
    MixInto(out, Tone(hz, hz, 1.5, {{1, 1.0}, {2, 0.3}, {3, 0.1}}, 0.03, 0.7), Samples(1.0), 0.22f);
  }
  RemoveDc(out);
  FadeEnds(out, 0.001, 0.2);
  Normalise(out, 0.8f);
  return out;
}

// The level-fail page's jingle: a slow falling phrase on a soft, slightly flat tone.
Buffer JingleFail() {
  const double len = 2.4;
  Buffer out(Samples(len));
  const std::vector<Partial> soft = {{1, 1.0}, {2, 0.2}, {3, 0.25}, {5, 0.05}};
  const double notes[] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i) {
    double hz = MidiHz(notes[i]);
    double dur = i == 3 ? 1.2 : 0.35;
    // the last note sags a little as it fades
    MixInto(out, Tone(hz, i == 3 ? hz * 0.97 : hz, dur, soft, 0.02, i == 3 ? 0.6 : 0.15, 4.5, 0.006),
            Samples(0.36 * i), 0.5f);
  }
  for (double c : {48.0, 55.0}) {
    double hz = MidiHz(c);
    MixInto(out, Tone(hz, hz, 1.2, {{1, 1.0}, {2, 0.2}}, 0.05, 0.6), Samples(1.08), 0.25f);
  }
  RemoveDc(out);
  FadeEnds(out, 0.001, 0.25);
  Normalise(out, 0.7f);
  return out;
}

Buffer LavaWater() {
  const double len = 1.15;
  Buffer out(Samples(len));
  Noise n(0x1a7a);
  float prevIn = 0, hp = 0, lp = 0, steam = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float w = n.White();
    hp = 0.92f * (hp + w - prevIn);  // hiss: the bright part of the noise
    prevIn = w;
    lp += 0.25f * (hp - lp);         // take the harshest top off
    steam += 0.02f * (w - steam);    // low rush under the hiss
    float env = static_cast<float>(std::min(1.0, t / 0.025) * std::exp(-t / 0.45));
    // the sizzle flutters
    float flutter = static_cast<float>(0.75 + 0.25 * Sin()(17.0 * t) * Sin()(5.3 * t + 0.2));
    out[i] = (lp * 0.9f + steam * 2.5f) * env * flutter;
  }
  // crackles: sparse tiny pops
  Noise pops(0xc0ffee);
  for (int k = 0; k < 38; ++k) {
    double at = 0.02 + pops.Unit() * 0.8;
    double hz = 1800 + pops.Unit() * 3500;
    float g = 0.08f + 0.16f * pops.Unit();
    g *= static_cast<float>(std::exp(-at / 0.5));
    MixInto(out, Tone(hz, hz * 0.8, 0.012, {{1, 1.0}}, 0.0005, 0.003), Samples(at), g);
  }
  RemoveDc(out);
  FadeEnds(out, 0.002, 0.05);
  Normalise(out, 0.7f);
  return out;
}

Buffer ButtonClick() {
  const double len = 0.07;
  Buffer out(Samples(len));
  MixInto(out, Tone(1450, 1250, len, {{1, 1.0}, {2.1, 0.2}}, 0.0008, 0.006), 0, 0.7f);
  MixInto(out, Tone(320, 260, len, {{1, 1.0}}, 0.0015, 0.012), 0, 0.6f);
  RemoveDc(out);
  FadeEnds(out, 0.0005, 0.01);
  Normalise(out, 0.6f);
  return out;
}

Buffer FishHappy() {
  const double len = 0.62;
  Buffer out(Samples(len));
  const double starts[] = {0.0, 0.12, 0.24, 0.38};
  const double base[] = {480, 620, 800, 1050};
  for (int i = 0; i < 4; ++i) {
    double d = i == 3 ? 0.2 : 0.11;
    // a bubble: pitch rises fast while it pops
    MixInto(out, Tone(base[i], base[i] * 1.7, d, {{1, 1.0}, {2, 0.12}}, 0.004, d * 0.45),
            Samples(starts[i]), i == 3 ? 0.9f : 0.7f);
  }
  RemoveDc(out);
  FadeEnds(out, 0.001, 0.02);
  Normalise(out, 0.75f);
  return out;
}

Buffer FishVerySad() {
  const double len = 1.55;
  Buffer out(Samples(len));
  const std::vector<Partial> soft = {{1, 1.0}, {3, 0.11}, {5, 0.04}, {2, 0.15}};
  struct N {
    double at, from, to, dur;
  };
  const N notes[] = {{0.0, 440, 430, 0.28}, {0.32, 392, 382, 0.28}, {0.64, 349, 338, 0.28},
                     {0.96, 330, 220, 0.58}};
  for (const N& nn : notes) {
    MixInto(out, Tone(nn.from, nn.to, nn.dur, soft, 0.03, nn.dur * 0.7, 6.0, 0.018),
            Samples(nn.at), 0.6f);
  }
  RemoveDc(out);
  FadeEnds(out, 0.002, 0.06);
  Normalise(out, 0.75f);
  return out;
}

Buffer Star() {
  const double len = 0.9;
  Buffer out(Samples(len));
  MixInto(out, Bell(MidiHz(91), 0.85, 0.3), 0, 0.55f);  // G6
  MixInto(out, Bell(MidiHz(98), 0.7, 0.22), Samples(0.05), 0.3f);  // D7
  Noise n(0x57a2);
  for (int k = 0; k < 9; ++k) {
    double at = 0.02 + 0.045 * k + n.Unit() * 0.02;
    double hz = 3200 + n.Unit() * 2800;
    MixInto(out, Tone(hz, hz, 0.06, {{1, 1.0}}, 0.002, 0.015), Samples(at),
            static_cast<float>(0.16 * std::exp(-k / 5.0)));
  }
  RemoveDc(out);
  FadeEnds(out, 0.001, 0.05);
  Normalise(out, 0.75f);
  return out;
}

Buffer Coin() {
  const double len = 0.42;
  Buffer out(Samples(len));
  const std::vector<Partial> chip = {{1, 1.0}, {3, 0.22}, {5, 0.08}, {2, 0.1}};
  MixInto(out, Tone(MidiHz(83), MidiHz(83), 0.075, chip, 0.002, 0.2), 0, 0.6f);       // B5
  MixInto(out, Tone(MidiHz(88), MidiHz(88), 0.34, chip, 0.002, 0.11), Samples(0.075), 0.6f);  // E6
  RemoveDc(out);
  FadeEnds(out, 0.001, 0.03);
  Normalise(out, 0.7f);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Music loops. Every note ends inside the loop and both ends fade to silence over a few
// milliseconds, so the loop restarts without a click.

struct Note {
  double beat;
  double midi;
  double beats;
};

struct Song {
  double bpm;
  int bars;  // 4 beats each
  std::vector<std::vector<double>> chords;  // pad notes per bar
  std::vector<double> bass;                 // root per bar
  std::vector<double> fifth;                // second bass note per bar (0: none)
  std::vector<Note> melody;
  bool bellMelody;  // soft bell instead of pluck
  bool shaker;
  bool bassEveryBeat;
  uint32_t seed;
};

Buffer Render(const Song& s) {
  const double beat = 60.0 / s.bpm;
  const double total = beat * 4 * s.bars;
  Buffer out(Samples(total));
  auto at = [&](double b) { return Samples(b * beat); };

  // pad, one chord per bar; the last chord releases inside the loop
  Buffer pad(out.size());
  for (int bar = 0; bar < s.bars; ++bar) {
    const auto& chord = s.chords[bar % s.chords.size()];
    double start = bar * 4.0;
    double dur = 4.0 * beat + (bar + 1 < s.bars ? 0.35 : -0.05);
    double attack = bar == 0 ? 0.25 : 0.35;
    for (double m : chord) MixInto(pad, PadNote(MidiHz(m), dur, attack, 0.45), at(start), 0.14f);
  }
  LowPass(pad, 1800);
  MixInto(out, pad, 0, 1.0f);

  // bass
  for (int bar = 0; bar < s.bars; ++bar) {
    double root = s.bass[bar % s.bass.size()];
    double fifth = s.fifth[bar % s.fifth.size()];
    double b0 = bar * 4.0;
    if (s.bassEveryBeat) {
      for (int k = 0; k < 4; ++k) {
        double m = (k % 2 == 0 || fifth == 0) ? root : fifth;
        MixInto(out, BassNote(MidiHz(m), beat * 0.95), at(b0 + k), 0.3f);
      }
    } else {
      MixInto(out, BassNote(MidiHz(root), beat * 2.0), at(b0), 0.34f);
      if (fifth != 0) MixInto(out, BassNote(MidiHz(fifth), beat * 1.9), at(b0 + 2), 0.28f);
    }
  }

  // melody, with a soft echo that dies before the loop point
  Buffer mel(out.size());
  uint32_t seed = s.seed;
  for (const Note& n : s.melody) {
    double hz = MidiHz(n.midi);
    double len = std::min(n.beats * beat + 0.6, total - n.beat * beat);
    if (s.bellMelody) {
      MixInto(mel, Bell(hz, len, 0.7), at(n.beat), 0.22f);
    } else {
      MixInto(mel, Pluck(hz, len, 0.45, seed++), at(n.beat), 0.5f);
    }
  }
  Buffer echo(mel.size());
  const int delay = Samples(beat * 0.75);
  for (size_t i = 0; i < mel.size(); ++i) {
    float fb = i >= static_cast<size_t>(delay) ? echo[i - delay] : 0.0f;
    float src = i >= static_cast<size_t>(delay) ? mel[i - delay] : 0.0f;
    echo[i] = 0.3f * src + 0.3f * fb;
  }
  MixInto(mel, echo, 0, 1.0f);
  LowPass(mel, 6000);  // rounds off the pluck's noise burst
  MixInto(out, mel, 0, 1.0f);

  if (s.shaker) {
    for (int b = 0; b < s.bars * 4; ++b) {
      MixInto(out, Shaker(0.08, s.seed + 1000 + b), at(b + 0.5), 0.05f);
    }
  }
  RemoveDc(out);
  FadeEnds(out, 0.015, 0.03);
  Normalise(out, 0.7f);
  return out;
}

Buffer MusicMenu() {
  Song s;
  s.bpm = 96;
  s.bars = 4;
  s.chords = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}};  // C Am F G
  s.bass = {48, 45, 41, 43};
  s.fifth = {55, 52, 48, 50};
  s.melody = {{0, 76, 1},   {1, 79, 0.5},  {1.5, 76, 0.5}, {2, 72, 1},    {3, 74, 1},
              {4, 76, 1.5}, {5.5, 72, 0.5}, {6, 69, 1},    {7, 72, 1},    {8, 81, 1},
              {9, 79, 0.5}, {9.5, 77, 0.5}, {10, 76, 1},   {11, 72, 1},   {12, 74, 1.5},
              {13.5, 79, 0.5}, {14, 74, 1}};
  s.bellMelody = false;
  s.shaker = false;
  s.bassEveryBeat = false;
  s.seed = 0x3e4a;
  return Render(s);
}

Buffer MusicGame() {
  Song s;
  s.bpm = 132;
  s.bars = 8;
  const std::vector<double> G = {55, 59, 62}, D = {54, 57, 62}, Em = {55, 59, 64}, C = {55, 60, 64};
  s.chords = {G, D, Em, C, G, D, C, D};
  s.bass = {43, 38, 40, 36, 43, 38, 36, 38};
  s.fifth = {50, 45, 47, 43, 50, 45, 43, 45};
  s.melody = {{0, 74, .5},    {.5, 71, .5},   {1, 74, .5},    {1.5, 79, 1},   {3, 76, .5},
              {3.5, 74, .5},  {4, 74, 1},     {5, 69, .5},    {5.5, 74, .5},  {6, 78, 1},
              {7, 76, 1},     {8, 76, .5},    {8.5, 71, .5},  {9, 76, .5},    {9.5, 79, 1},
              {11, 83, .5},   {11.5, 81, .5}, {12, 79, 1.5},  {13.5, 76, .5}, {14, 72, 1},
              {15, 74, 1},    {16, 71, .5},   {16.5, 74, .5}, {17, 79, .5},   {17.5, 83, 1},
              {19, 81, .5},   {19.5, 79, .5}, {20, 78, 1},    {21, 74, .5},   {21.5, 78, .5},
              {22, 81, 1},    {23, 78, 1},    {24, 76, .5},   {24.5, 79, .5}, {25, 84, 1},
              {26, 83, .5},   {26.5, 79, .5}, {27, 76, 1},    {28, 74, 1.5},  {29.5, 78, .5},
              {30, 81, 1}};
  s.bellMelody = false;
  s.shaker = true;
  s.bassEveryBeat = true;
  s.seed = 0x6a3e;
  return Render(s);
}

Buffer MusicCalm() {
  Song s;
  s.bpm = 72;
  s.bars = 4;
  s.chords = {{53, 57, 60, 64}, {52, 55, 59, 62}, {50, 53, 57, 60}, {48, 55, 59, 64}};  // Fmaj7 Em7 Dm7 Cmaj7
  s.bass = {41, 40, 38, 36};
  s.fifth = {0, 0, 0, 0};
  s.melody = {{0, 72, 2}, {2, 76, 1}, {3, 74, 1},  {4, 71, 2},  {6, 67, 2},
              {8, 69, 2}, {10, 72, 1}, {11, 74, 1}, {12, 71, 2.5}};
  s.bellMelody = true;
  s.shaker = false;
  s.bassEveryBeat = false;
  s.seed = 0xca1f;
  return Render(s);
}

// ---------------------------------------------------------------------------------------------

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteWav(const std::filesystem::path& path, const Buffer& b) {
  const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float s : b) {
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  // write to a temporary name first so a build never sees half a file
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

struct Clip {
  const char* name;
  Buffer (*make)();
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pinfish_synth OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "pinfish_synth: cannot create %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  const Clip clips[] = {
      {"pin_pull", PinPull},         {"win", Win},
      {"lava_water", LavaWater},     {"button_click", ButtonClick},
      {"fish_happy", FishHappy},     {"fish_very_sad", FishVerySad},
      {"star", Star},                {"coin", Coin},
      {"music_menu", MusicMenu},     {"music_game", MusicGame},
      {"music_calm", MusicCalm},     {"jingle_complete", JingleComplete},
      {"jingle_fail", JingleFail},
  };
  int failed = 0;
  for (const Clip& c : clips) {
    Buffer b = c.make();
    std::filesystem::path p = dir / (std::string(c.name) + ".wav");
    if (!WriteWav(p, b)) {
      std::fprintf(stderr, "pinfish_synth: cannot write %s\n", p.string().c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
