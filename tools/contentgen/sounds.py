#!/usr/bin/env python3
"""Synthesizes the game's sound clips as mono 16-bit WAV files under content/Resources/Audio/.
Run it on its own or through mission_content.py. The output is deterministic, and a file is
rewritten only when its bytes change."""
import math
import pathlib
import struct

RATE = 22050
AUDIO = pathlib.Path(__file__).resolve().parents[2] / "content" / "Resources" / "Audio"
TAU = 2 * math.pi
# Peaks in dBFS: effects a little under the -3 dB ceiling, music lower, under the effects.
EFFECT_PEAK = -4.0
MUSIC_PEAK = -6.0


# ---- building blocks ---------------------------------------------------------------------------

def hz(note):
    """A note name to Hz: A4 is 440; a sharp (#) or flat (b) follows the letter."""
    semis = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}[note[0]]
    semis += note.count("#") - note.count("b", 1)
    octave = int(note[1:].lstrip("#b"))
    return 440.0 * 2 ** ((12 * (octave + 1) + semis - 69) / 12)


class Noise:
    """White noise in -1..1 from a fixed seed, so every run writes the same bytes."""

    def __init__(self, seed):
        self.state = seed or 1

    def __call__(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def sine(p):
    return math.sin(TAU * p)


def triangle(p):
    return 1 - 4 * abs((p + 0.25) % 1 - 0.5)


def harmonics(*amps):
    """A shape of harmonic partials: amps[0] on the fundamental, amps[1] an octave up, ..."""
    pairs = [(TAU * (k + 1), a) for k, a in enumerate(amps) if a]
    return lambda p: sum(a * math.sin(w * p) for w, a in pairs)


def pluck(attack, decay):
    return lambda t: t / attack if t < attack else math.exp(-(t - attack) / decay)


def adsr(attack, decay, sustain, hold, release):
    """Key down for `hold` seconds, then a smooth fall to silence over `release`."""
    def env(t):
        level = t / attack if t < attack else sustain + (1 - sustain) * math.exp(-(t - attack) / decay)
        if t > hold:
            x = min(1.0, (t - hold) / release)
            level *= 0.5 + 0.5 * math.cos(math.pi * x)
        return level
    return env


def glide(f0, f1, time):
    """From f0 to f1 Hz over `time`, fast first (an eased exponential), then steady."""
    def f(t):
        x = min(1.0, t / time)
        return f0 * (f1 / f0) ** (1 - (1 - x) ** 2)
    return f


def vibrato(f, rate, delay):
    """f Hz, wavering by 0.4 % at `rate` once it has grown in over `delay` seconds."""
    return lambda t: f * (1 + 0.004 * min(1.0, t / delay) * math.sin(TAU * rate * t))


def tone(buf, start, length, freq, env, shape=sine, level=1.0):
    """Adds a voice `length` seconds long at `start`; freq is Hz or a function of the voice's time."""
    first = round(start * RATE)
    count = min(round(length * RATE), len(buf) - first)
    pitch = freq if callable(freq) else None
    step = 0.0 if pitch else freq / RATE
    phase = 0.0
    for i in range(count):
        t = i / RATE
        buf[first + i] += level * env(t) * shape(phase)
        phase = (phase + (pitch(t) / RATE if pitch else step)) % 1.0


def noise(buf, start, length, seed, env, cutoff=None, q=0.8, level=1.0):
    """Adds noise, band-passed around cutoff(t) Hz when given (a state-variable filter)."""
    first = round(start * RATE)
    count = min(round(length * RATE), len(buf) - first)
    rand = Noise(seed)
    low = band = 0.0
    for i in range(count):
        t = i / RATE
        x = rand()
        if cutoff:
            f = 2 * math.sin(math.pi * min(cutoff(t), RATE / 6) / RATE)
            high = x - low - band / q
            band += f * high
            low += f * band
            x = band
        buf[first + i] += level * env(t) * x


def master(buf, peak_db, fade=0.01):
    """Scales to the peak, starts on silence and fades the last `fade` seconds to it."""
    top = max(abs(v) for v in buf) or 1.0
    gain = 10 ** (peak_db / 20) / top
    out = [v * gain for v in buf]
    out[0] = 0.0
    tail = max(1, round(fade * RATE))
    for i in range(tail):
        out[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / tail)
    return out


def wav(samples):
    data = struct.pack("<%dh" % len(samples), *(max(-32767, min(32767, round(v * 32767))) for v in samples))
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<I", 16) + fmt + \
        b"data" + struct.pack("<I", len(data)) + data


# ---- effects -----------------------------------------------------------------------------------

def hold(buf):
    # A soft pluck bending up a fifth, with a quieter octave to give it a body.
    tone(buf, 0, 0.2, glide(hz("G4"), hz("D5"), 0.06), pluck(0.004, 0.05), harmonics(1, 0.3, 0.08))


def release(buf):
    tone(buf, 0, 0.25, glide(hz("E5"), hz("G4"), 0.08), pluck(0.004, 0.06), harmonics(1, 0.3, 0.08))


def button(buf):
    # A tick: two bright partials dying in milliseconds over a breath of noise.
    tone(buf, 0, 0.1, 2100, pluck(0.0008, 0.008))
    tone(buf, 0, 0.1, 1050, pluck(0.0008, 0.015), level=0.6)
    noise(buf, 0, 0.02, 7, pluck(0.0005, 0.003), cutoff=lambda t: 3000, level=0.5)


def push(buf):
    # A whoosh: noise through a band that sweeps up and back down, swelling and fading.
    length = len(buf) / RATE
    swell = lambda t: math.sin(math.pi * (t / length) ** 0.7) ** 2
    sweep = lambda t: 450 + 2000 * math.sin(math.pi * min(1.0, t / length * 1.2))
    noise(buf, 0, length, 11, swell, cutoff=sweep, q=3)
    noise(buf, 0, length, 12, swell, cutoff=lambda t: 300, q=0.7, level=0.3)


def splash(buf):
    # A splash: a sharp burst of bright noise settling into a low gurgle.
    noise(buf, 0, 0.6, 31, pluck(0.003, 0.12), cutoff=lambda t: 2600 - 2000 * min(1.0, t / 0.3), q=1.2)
    noise(buf, 0.05, 0.55, 32, pluck(0.02, 0.2), cutoff=lambda t: 380, q=2.5, level=0.5)


def hit(buf):
    # A thump: a sine dropping from 170 Hz to 48 Hz, with a burst of dull noise on its attack.
    tone(buf, 0, 0.5, lambda t: 48 + 122 * math.exp(-t / 0.04), pluck(0.002, 0.11))
    noise(buf, 0, 0.08, 23, pluck(0.001, 0.015), cutoff=lambda t: 1800, q=0.7, level=1.2)
    for i, v in enumerate(buf):
        buf[i] = math.tanh(1.6 * v)


def jump(buf):
    # A quick upward sweep, soft-edged (triangle and sine), fading as it rises.
    length = len(buf) / RATE
    rise = glide(260, 1000, 0.22)
    fade = lambda t: min(1.0, t / 0.005) * (1 - t / length) ** 1.5
    tone(buf, 0, length, rise, fade, lambda p: 0.6 * triangle(p) + 0.4 * sine(p))


def beep(buf, start, note, length):
    tone(buf, start, length + 0.05, hz(note), adsr(0.005, 0.2, 0.6, length, 0.05), harmonics(1, 0, 0.15))


def countdown(buf):
    # Three beeps a second apart and a higher, longer one on "go".
    for second in range(3):
        beep(buf, second, "A5", 0.12)
    beep(buf, 3, "A6", 0.45)


def bell(buf, start, note, length):
    f = hz(note)
    # Partials (ratio, amplitude, decay): the higher ones die first, as on a struck bar.
    for ratio, amp, decay in ((1, 1.0, 0.35), (2, 0.35, 0.18), (3, 0.12, 0.1), (4.2, 0.06, 0.06)):
        tone(buf, start, length, f * ratio, pluck(0.003, decay), level=amp)


def checkpoint(buf):
    bell(buf, 0, "G5", 1.0)
    bell(buf, 0.13, "C6", 0.87)


def brass(buf, start, note, key_down, release=0.3, level=1.0):
    tone(buf, start, key_down + release, vibrato(hz(note), 5.5, 0.3), adsr(0.015, 0.25, 0.7, key_down, release),
         harmonics(1, 0.5, 0.3, 0.15, 0.08), level)


def finish(buf):
    # A rising major arpeggio into a held chord.
    for i, note in enumerate(("C5", "E5", "G5")):
        brass(buf, 0.13 * i, note, 0.12, 0.15, 0.8)
    for note, level in (("C4", 0.6), ("C5", 0.5), ("E5", 0.45), ("G5", 0.45), ("C6", 0.7)):
        brass(buf, 0.39, note, 1.5, 0.6, level)


def step(buf):
    # A step done: two quick bell notes, a fifth apart, rising.
    bell(buf, 0, "E6", 0.45)
    bell(buf, 0.09, "B6", 0.36)


# ---- music loops -------------------------------------------------------------------------------
# Four bars of 2 s each. Every voice is done by the loop's end, so it ends on silence as it starts.

LOOP = 8.0


def play(buf, bpm, notes, voice, release):
    """notes: (beat, beats, note name); a note that would ring past the loop is cut shorter."""
    beat = 60 / bpm
    for at, beats, note in notes:
        start = at * beat
        key_down = min(beats * beat, LOOP - release - start)
        voice(buf, start, key_down, release, hz(note))


def instrument(level, shape, attack, decay, sustain, wobble=None):
    """A voice for play(); wobble = (rate, delay) of a vibrato."""
    def voice(buf, start, key_down, release, f):
        pitch = vibrato(f, *wobble) if wobble else f
        tone(buf, start, key_down + release, pitch, adsr(attack, decay, sustain, key_down, release), shape, level)
    return voice


def pad(level):
    return instrument(level, harmonics(1, 0.25, 0.06), 0.12, 0.8, 0.7)


def bass(level):
    return instrument(level, triangle, 0.006, 0.25, 0.4)


def lead(level):
    return instrument(level, harmonics(1, 0.15), 0.02, 0.3, 0.6, wobble=(5, 0.25))


def music_box(level):
    return instrument(level, harmonics(1, 0, 0.12), 0.003, 0.18, 0.0)


def chords(progression, beats_per_bar):
    """Each bar's chord held for the bar: [(bar, "C4 E4 G4"), ...] -> notes."""
    return [(bar * beats_per_bar, beats_per_bar, n) for bar, names in enumerate(progression) for n in names.split()]


def melody(line):
    """Notes one after another from words like E5:1 (name:beats); a dash is a rest."""
    notes, at = [], 0.0
    for word in line.split():
        name, beats = word.split(":")
        if name != "-":
            notes.append((at, float(beats), name))
        at += float(beats)
    return notes


def theme(buf):
    # C, A minor, F, G at 120 beats a minute: pad, a walking bass and a sung line above.
    play(buf, 120, chords(["C4 E4 G4", "C4 E4 A4", "C4 F4 A4", "B3 D4 G4"], 4), pad(0.12), 0.35)
    play(buf, 120, melody("C2:1 C2:1 G2:1 C3:1 A1:1 A1:1 E2:1 A2:1 F1:1 F1:1 C2:1 F2:1 G1:1 G1:1 D2:1 G2:1"),
         bass(0.45), 0.08)
    play(buf, 120, melody("E5:1 G5:1 C6:1 G5:1 A5:1.5 G5:0.5 E5:2 F5:1 A5:1 C6:1 A5:1 G5:1 F5:0.5 E5:0.5 D5:1.5"),
         lead(0.22), 0.2)


def menu(buf):
    # F, D minor, B flat, C in three-four at 90 beats a minute: a slow pad, a low note a bar and a
    # music box running up and down the chords.
    play(buf, 90, chords(["F3 A3 C4", "D3 F3 A3", "D3 F3 Bb3", "E3 G3 C4"], 3), pad(0.13), 0.5)
    play(buf, 90, melody("F2:3 D2:3 Bb1:3 C2:3"), bass(0.4), 0.3)
    play(buf, 90, melody("F5:0.5 A5:0.5 C6:0.5 F6:0.5 C6:0.5 A5:0.5 D5:0.5 F5:0.5 A5:0.5 D6:0.5 A5:0.5 F5:0.5 "
                         "D5:0.5 F5:0.5 Bb5:0.5 D6:0.5 Bb5:0.5 F5:0.5 E5:0.5 G5:0.5 C6:0.5 E6:0.5 C6:0.5 G5:0.5"),
         music_box(0.2), 0.25)


def match(buf):
    # A minor, F, C, G at 120 beats a minute: an octave-bouncing bass in eighths, a light pad,
    # a syncopated riff and soft off-beat ticks to keep it moving.
    play(buf, 120, chords(["A3 C4 E4", "A3 C4 F4", "G3 C4 E4", "G3 B3 D4"], 4), pad(0.07), 0.3)
    roots = ["A1", "F1", "C2", "G1"]
    line = " ".join(f"{r}:0.5 {r[0]}{int(r[-1]) + 1}:0.5" for r in roots for _ in range(4))
    play(buf, 120, melody(line), bass(0.4), 0.05)
    play(buf, 120, melody("A5:0.5 -:0.5 C6:0.5 E6:1 D6:0.5 C6:0.5 B5:0.5 A5:1 -:0.5 C6:0.5 A5:0.5 F5:1 -:0.5 "
                          "G5:0.5 C6:0.5 E6:1 D6:0.5 C6:0.5 B5:1 D6:1 B5:1 G5:1"), lead(0.2), 0.12)
    for eighth in range(1, 32, 2):
        noise(buf, eighth * 0.25, 0.06, 100 + eighth, pluck(0.001, 0.012), cutoff=lambda t: 3500, q=1.2, level=0.12)


# name: (length in seconds, synth, peak)
CLIPS = {
    "Hold": (0.2, hold, EFFECT_PEAK),
    "Release": (0.25, release, EFFECT_PEAK),
    "Button": (0.1, button, EFFECT_PEAK),
    "Push": (0.4, push, EFFECT_PEAK),
    "Hit": (0.5, hit, EFFECT_PEAK),
    "Splash": (0.6, splash, EFFECT_PEAK),
    "Jump": (0.3, jump, EFFECT_PEAK),
    "Countdown": (4.0, countdown, EFFECT_PEAK),
    "Checkpoint": (1.0, checkpoint, EFFECT_PEAK),
    "Step": (0.45, step, EFFECT_PEAK),
    "Finish": (2.5, finish, EFFECT_PEAK),
    "Theme": (LOOP, theme, MUSIC_PEAK),
    "Menu": (LOOP, menu, MUSIC_PEAK),
    "Match": (LOOP, match, MUSIC_PEAK),
}


def write_clips(folder=AUDIO):
    folder.mkdir(parents=True, exist_ok=True)
    for name, (length, synth, peak) in CLIPS.items():
        buf = [0.0] * round(length * RATE)
        synth(buf)
        data = wav(master(buf, peak))
        target = folder / (name + ".wav")
        if not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)
        # Only the sound may resolve: the old length-only description goes.
        (folder / (name + ".json")).unlink(missing_ok=True)


if __name__ == "__main__":
    write_clips()
