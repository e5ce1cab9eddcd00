"""The voices of the game: Yola, Ilvy, both of them together, and the audiobook's narrator.

Every voice is espeak-ng's German voice with a voice variant, pitch and speed of its own,
followed by a sox chain. The girls are rendered slower and then sped up by resampling
(`speed`), which lifts pitch and formants together: that is what makes an adult synthetic
voice sound like a child. Shared by the voice-line generator and the audiobook generator.
"""

import array
import hashlib
import json
import math
import operator
import os
import re
import subprocess
import wave

RATE = 22050

# Bump when the rendering changes in a way that should regenerate every clip.
RENDER_VERSION = "5"


class Voice:
    def __init__(self, key, name, variant, pitch, wpm, factor, effects, gap=0):
        self.key = key
        self.name = name
        self.variant = variant      # espeak-ng variant from the "!v" folder
        self.pitch = pitch          # espeak-ng -p, 0..99
        self.wpm = wpm              # espeak-ng -s before the resampling speed-up
        self.factor = factor        # sox speed factor: pitch, formants and tempo
        self.effects = effects      # sox effects after the speed change
        self.gap = gap              # espeak-ng -g, extra pause between words (10 ms units)

    def signature(self):
        return [self.variant, self.pitch, self.wpm, self.factor, self.effects, self.gap]


VOICES = {
    # Yola: the lively one. High, bright and quick.
    "y": Voice("y", "Yola", "f3", 85, 128, 1.16,
               ["highpass", "130", "treble", "+3", "3500"]),
    # Ilvy: the calm one. Lower, warmer, slower, a little more space between words.
    "i": Voice("i", "Ilvy", "f2", 62, 118, 1.08,
               ["highpass", "90", "bass", "+3", "250", "treble", "-2", "5000"], gap=1),
    # The audiobook's narrator: a calm grown-up voice, clearly not one of the girls.
    "n": Voice("n", "Erzähler", "m3", 38, 142, 1.0,
               ["highpass", "60", "bass", "+2", "180", "treble", "-1", "5000"], gap=1),
}

# Loudness every finished clip is brought to (active speech level, dBFS), and its peak limit.
TARGET_LEVEL_DB = -18.0
PEAK_LIMIT_DB = -1.0


def run(cmd):
    # sox in its repeatable mode: dither and the Ogg stream serial come from a fixed seed,
    # so two clean builds of the content give the same bytes.
    if cmd and cmd[0] == "sox" and "-R" not in cmd:
        cmd = ["sox", "-R"] + cmd[1:]
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise RuntimeError("command failed: %s\n%s" % (" ".join(cmd), proc.stderr.decode("utf-8", "replace")))
    return proc


# ---------------------------------------------------------------- pronunciation

def load_lexicon(path):
    """Word -> spoken form, for words that espeak-ng says oddly. Tab-separated, '#' comments."""
    lex = {}
    if not os.path.exists(path):
        return lex
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 2 or not parts[0] or not parts[1]:
                raise ValueError("%s:%d: expected 'word<TAB>spoken form'" % (path, n))
            lex[parts[0]] = parts[1]
    return lex


def apply_lexicon(text, lex):
    if not lex:
        return text
    # Longest words first so that "Etappen" is not caught by "Etappe"; whole words only.
    words = sorted(lex, key=len, reverse=True)
    pattern = re.compile(r"(?<![\w\-])(" + "|".join(re.escape(w) for w in words) + r")(?![\w])")
    return pattern.sub(lambda m: lex[m.group(1)], text)


def split_speakers(spoken, default_key):
    """A spoken form may hand parts of one line to different speakers:
    "Y: Hallo! | I: Hallo! | YI: Los geht's!". Parts without a tag belong to default_key."""
    segments = []
    for part in spoken.split("|"):
        part = part.strip()
        if not part:
            continue
        m = re.match(r"^(YI|Y|I):\s*(.*)$", part)
        if m:
            segments.append((m.group(1).lower(), m.group(2).strip()))
        else:
            segments.append((default_key, part))
    return segments


# ---------------------------------------------------------------- rendering

def wav_duration(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / float(w.getframerate())


def render_voice(voice, text, out_wav, tmp_prefix):
    """One voice speaking one text, trimmed, as a 22050 Hz mono 16-bit wav (not yet levelled)."""
    raw = tmp_prefix + ".espeak.wav"
    cmd = ["espeak-ng", "-v", "de+" + voice.variant, "-p", str(voice.pitch), "-s", str(voice.wpm)]
    if voice.gap:
        cmd += ["-g", str(voice.gap)]
    cmd += ["-w", raw, "--", text]
    run(cmd)
    effects = []
    if voice.factor != 1.0:
        effects += ["speed", "%.4f" % voice.factor]
    effects += ["rate", "-v", str(RATE)]
    effects += voice.effects
    # Trim silence at both ends, then leave a breath of room.
    effects += ["silence", "1", "0.01", "-48d", "reverse", "silence", "1", "0.01", "-48d", "reverse",
                "pad", "0.04", "0.08"]
    run(["sox", "-V1", raw, "-r", str(RATE), "-c", "1", "-b", "16", out_wav] + effects)
    os.remove(raw)


def render_together(text, out_wav, tmp_prefix):
    """Yola and Ilvy saying the same words at once. Ilvy is time-stretched to Yola's length
    and starts a few milliseconds later, so the two voices stay together and both are heard."""
    y = tmp_prefix + ".y.wav"
    i = tmp_prefix + ".i.wav"
    i_fit = tmp_prefix + ".i_fit.wav"
    render_voice(VOICES["y"], text, y, tmp_prefix + ".ry")
    render_voice(VOICES["i"], text, i, tmp_prefix + ".ri")
    stretch = wav_duration(i) / max(0.05, wav_duration(y))
    run(["sox", "-V1", i, i_fit, "tempo", "-s", "%.4f" % stretch, "pad", "0.03", "0"])
    run(["sox", "-V1", "-m", "-v", "0.62", y, "-v", "0.62", i_fit, "-b", "16", out_wav])
    for p in (y, i, i_fit):
        os.remove(p)


def render_segment(key, text, out_wav, tmp_prefix):
    if key == "yi":
        render_together(text, out_wav, tmp_prefix)
    else:
        render_voice(VOICES[key], text, out_wav, tmp_prefix)
    level_to_target(out_wav, tmp_prefix)


def concat(parts, out_wav, tmp_prefix):
    """Joins (wav, pause-after-seconds) pieces into one wav."""
    inputs = []
    for n, (path, pause) in enumerate(parts):
        inputs.append(path)
        if pause > 0 and n < len(parts) - 1:
            gap = "%s.gap%d.wav" % (tmp_prefix, n)
            run(["sox", "-V1", "-n", "-r", str(RATE), "-c", "1", "-b", "16", gap, "trim", "0", "%.3f" % pause])
            inputs.append(gap)
    if len(inputs) == 1:
        run(["sox", "-V1", inputs[0], "-b", "16", out_wav])
    else:
        run(["sox", "-V1"] + inputs + ["-b", "16", out_wav])
    for p in inputs:
        if ".gap" in p:
            os.remove(p)


# ---------------------------------------------------------------- loudness

def read_samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("%s: expected 16-bit samples" % path)
        data = w.readframes(w.getnframes())
        channels = w.getnchannels()
        rate = w.getframerate()
    a = array.array("h")
    a.frombytes(data)
    if channels > 1:
        a = array.array("h", a[::channels])
    return a, rate


def active_level_db(samples, rate):
    """Mean power of the frames that carry speech (within 35 dB of the loudest 20 ms frame),
    so pauses inside a line do not make it seem quieter than it sounds."""
    n = max(1, int(rate * 0.02))
    powers = []
    mul = operator.mul
    for s in range(0, len(samples) - n + 1, n):
        fr = samples[s:s + n]
        powers.append(sum(map(mul, fr, fr)) / float(n))
    if not powers or max(powers) <= 0:
        return None
    loud = max(powers)
    active = [p for p in powers if p >= loud * 10 ** (-35 / 10.0)]
    mean = sum(active) / len(active)
    return 10 * math.log10(mean / (32768.0 * 32768.0))


def peak_db(samples):
    peak = max(max(samples, default=0), -min(samples, default=0))
    return -120.0 if peak == 0 else 20 * math.log10(peak / 32768.0)


def gain_with_limit(src, dst, gain_db, peak_now_db, peak_limit=PEAK_LIMIT_DB):
    """Applies gain_db; a fast compressor in front keeps the peaks at peak_limit
    afterwards, so loud syllables are tamed instead of clipped."""
    effects = []
    ceiling_in = peak_limit - 0.3 - gain_db   # input level that lands just under the limit
    if peak_now_db > ceiling_in:
        knee = ceiling_in - 3.0
        effects += ["compand", "0.002,0.08", "%.2f,%.2f,%.2f,%.2f,0,%.2f" % (-90, -90, knee, knee, ceiling_in),
                    "0", "-90", "0.002"]
    effects += ["gain", "%.2f" % gain_db]
    run(["sox", "-V1", src, "-b", "16", dst] + effects)


def level_to_target(path, tmp_prefix, target=TARGET_LEVEL_DB, peak_limit=PEAK_LIMIT_DB):
    samples, rate = read_samples(path)
    for attempt in range(3):
        level = active_level_db(samples, rate)
        if level is None:
            raise RuntimeError("%s is silent" % path)
        peak = peak_db(samples)
        gain = target - level
        if abs(gain) <= 0.3 and peak <= peak_limit:
            break
        out = tmp_prefix + ".lev.wav"
        gain_with_limit(path, out, gain, peak, peak_limit)
        os.replace(out, path)
        samples, rate = read_samples(path)
    # The compressor's attack may let a click through; never hand out a clip above the limit.
    peak = peak_db(samples)
    if peak > peak_limit:
        out = tmp_prefix + ".lev.wav"
        run(["sox", "-V1", path, "-b", "16", out, "gain", "%.2f" % (peak_limit - peak)])
        os.replace(out, path)


# ---------------------------------------------------------------- caching

def content_hash(obj):
    blob = json.dumps(obj, sort_keys=True, ensure_ascii=False).encode("utf-8")
    return hashlib.sha256(blob).hexdigest()


def voice_signature(keys):
    used = set()
    for k in keys:
        used.update(["y", "i"] if k == "yi" else [k])
    return {k: VOICES[k].signature() for k in sorted(used)}


def stamp_ok(stamp_path, target_path, digest):
    if not os.path.exists(target_path) or not os.path.exists(stamp_path):
        return False
    with open(stamp_path, encoding="utf-8") as f:
        return f.read().strip() == digest


def write_stamp(stamp_path, digest):
    os.makedirs(os.path.dirname(stamp_path), exist_ok=True)
    tmp = stamp_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(digest + "\n")
    os.replace(tmp, stamp_path)


def worker_count():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return max(1, os.cpu_count() or 1)
