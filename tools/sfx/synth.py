"""A small synthesiser for the game's sound effects, in plain Python.

A sound is a list of layers mixed into one buffer. A layer is a source (oscillator, noise or a
set of decaying partials) shaped by an envelope, optional tremolo, a formant bank and filters,
and placed once or many times (hoof beats, comb teeth, scrape grains). Looping sounds wrap
their tails around to the start, so the loop point is seamless. Every random choice comes
from a generator seeded with the sound's name: the same recipe gives the same file.

Recipe keys are described in assets/sfx/recipes.json.
"""

import math
import random

TWO_PI = 2.0 * math.pi
BLOCK = 32   # samples between updates of time-varying filter coefficients


# ---------------------------------------------------------------- curves

def curve(spec, default=0.0):
    """A number, or [[t, v], ...] points joined by straight lines; returns v(t)."""
    if spec is None:
        return lambda t: default
    if isinstance(spec, (int, float)):
        v = float(spec)
        return lambda t: v
    pts = sorted((float(a), float(b)) for a, b in spec)

    def f(t):
        if t <= pts[0][0]:
            return pts[0][1]
        for (t0, v0), (t1, v1) in zip(pts, pts[1:]):
            if t <= t1:
                if t1 == t0:
                    return v1
                return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
        return pts[-1][1]
    return f


def freq_curve(spec, default=440.0):
    """Like curve, but glides between points evenly in pitch (log frequency), as a voice does."""
    if spec is None or isinstance(spec, (int, float)):
        return curve(spec, default)
    logs = [[t, math.log(max(1e-3, v))] for t, v in spec]
    g = curve(logs)
    return lambda t: math.exp(g(t))


def last_time(spec):
    if isinstance(spec, list) and spec:
        return max(float(p[0]) for p in spec)
    return 0.0


# ---------------------------------------------------------------- filters

def biquad_coeffs(kind, f, q, gain_db, rate):
    f = min(max(f, 10.0), rate * 0.45)
    w = TWO_PI * f / rate
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * max(q, 0.05))
    if kind == "lowpass":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    elif kind == "highpass":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    elif kind == "bandpass":   # 0 dB peak gain
        b0, b1, b2 = alpha, 0.0, -alpha
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    elif kind == "notch":
        b0, b1, b2 = 1.0, -2 * cw, 1.0
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    elif kind == "peak":
        a = 10 ** (gain_db / 40.0)
        b0, b1, b2 = 1 + alpha * a, -2 * cw, 1 - alpha * a
        a0, a1, a2 = 1 + alpha / a, -2 * cw, 1 - alpha / a
    else:
        raise ValueError("unknown filter type %r" % kind)
    return b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0


def apply_filter(x, spec, rate):
    kind = spec["type"]
    fq = freq_curve(spec.get("freq"), 1000.0)
    q = float(spec.get("q", 0.707))
    gain = float(spec.get("gain", 0.0))
    order = int(spec.get("order", 1))     # cascaded sections for a steeper slope
    varying = isinstance(spec.get("freq"), list)
    for _ in range(order):
        y = [0.0] * len(x)
        x1 = x2 = y1 = y2 = 0.0
        b0, b1, b2, a1, a2 = biquad_coeffs(kind, fq(0.0), q, gain, rate)
        for s in range(0, len(x), BLOCK):
            if varying and s:
                b0, b1, b2, a1, a2 = biquad_coeffs(kind, fq(s / rate), q, gain, rate)
            for n in range(s, min(s + BLOCK, len(x))):
                xn = x[n]
                yn = b0 * xn + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
                x2, x1 = x1, xn
                y2, y1 = y1, yn
                y[n] = yn
        x = y
    return x


def formant_bank(x, formants, shift_spec, rate):
    """Parallel band-pass filters, as the mouth and nose shape a voice. shift scales all
    formant frequencies over time (a mouth that opens)."""
    shift = curve(shift_spec, 1.0)
    out = [0.0] * len(x)
    for f, bw, gain_db in formants:
        g = 10 ** (gain_db / 20.0)
        spec = {"type": "bandpass", "q": f / max(bw, 1.0)}
        if shift_spec is None:
            spec["freq"] = f
        else:
            steps = max(2, int(len(x) / rate / 0.01))
            spec["freq"] = [[k * len(x) / rate / steps, f * shift(k * len(x) / rate / steps)] for k in range(steps + 1)]
        y = apply_filter(x, spec, rate)
        for n, v in enumerate(y):
            out[n] += g * v
    return out


# ---------------------------------------------------------------- sources

def smooth_noise(rng, n, rate, cutoff):
    """Random values changing at about `cutoff` Hz, -1..1: for rough pitch and scrape grain."""
    step = max(1, int(rate / max(cutoff, 0.1)))
    points = [rng.uniform(-1, 1) for _ in range(n // step + 2)]
    out = [0.0] * n
    for i in range(n):
        k, frac = divmod(i, step)
        a, b = points[k], points[k + 1]
        frac = frac / step
        frac = frac * frac * (3 - 2 * frac)
        out[i] = a + (b - a) * frac
    return out


def poly_blep(t, dt):
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def oscillator(layer, n, rate, rng, semis):
    wave = layer["wave"]
    fq = freq_curve(layer.get("freq"), 440.0)
    ratio = 2 ** (semis / 12.0)
    vib = layer.get("vibrato")
    if vib:
        vib_delay = float(vib.get("delay", 0.0))
        vib_rate = float(vib["rate"])
        vib_depth = curve(vib.get("depth"), 0.0)
    rough = float(layer.get("rough", 0.0))
    rough_noise = smooth_noise(rng, n, rate, float(layer.get("rough_rate", 40.0))) if rough else None
    out = [0.0] * n
    phase = rng.random() if layer.get("random_phase") else 0.0
    for i in range(n):
        t = i / rate
        f = fq(t) * ratio
        if vib and t >= vib_delay:
            f *= 2 ** (vib_depth(t) * math.sin(TWO_PI * vib_rate * (t - vib_delay)) / 12.0)
        if rough_noise is not None:
            f *= 2 ** (rough * rough_noise[i] / 12.0)
        dt = f / rate
        phase += dt
        phase -= math.floor(phase)
        if wave == "sine":
            v = math.sin(TWO_PI * phase)
        elif wave == "triangle":
            v = 4.0 * abs(phase - 0.5) - 1.0
        elif wave == "saw":
            v = 2.0 * phase - 1.0 - poly_blep(phase, dt)
        elif wave == "square":
            v = (1.0 if phase < 0.5 else -1.0) + poly_blep(phase, dt) - poly_blep((phase + 0.5) % 1.0, dt)
        else:
            raise ValueError("unknown wave %r" % wave)
        out[i] = v
    return out


def noise(kind, n, rng):
    out = [0.0] * n
    if kind == "noise":
        for i in range(n):
            out[i] = rng.uniform(-1.0, 1.0)
    elif kind == "pink":   # Paul Kellet's economy filter
        b0 = b1 = b2 = 0.0
        for i in range(n):
            w = rng.uniform(-1.0, 1.0)
            b0 = 0.99765 * b0 + w * 0.0990460
            b1 = 0.96300 * b1 + w * 0.2965164
            b2 = 0.57000 * b2 + w * 1.0526913
            out[i] = (b0 + b1 + b2 + w * 0.1848) * 0.2
    elif kind == "brown":
        v = 0.0
        for i in range(n):
            v = (v + 0.02 * rng.uniform(-1.0, 1.0)) * 0.998
            out[i] = v * 3.5
    else:
        raise ValueError("unknown noise %r" % kind)
    return out


def partials(layer, n, rate, semis):
    """Decaying sine partials [ratio, gain dB, decay time] over a base frequency: bells,
    glass, metal."""
    fq = freq_curve(layer.get("freq"), 440.0)
    ratio0 = 2 ** (semis / 12.0)
    out = [0.0] * n
    for ratio, gain_db, tau in layer["partials"]:
        g = 10 ** (gain_db / 20.0)
        phase = 0.0
        k = math.exp(-1.0 / (rate * max(tau, 1e-4)))
        amp = g
        for i in range(n):
            phase += fq(i / rate) * ratio0 * ratio / rate
            out[i] += amp * math.sin(TWO_PI * phase)
            amp *= k
    return out


# ---------------------------------------------------------------- layers

def layer_duration(layer):
    if "dur" in layer:
        return float(layer["dur"])
    env = layer.get("env")
    if isinstance(env, list):
        return last_time(env)
    if "partials" in layer:
        return max(5 * float(p[2]) for p in layer["partials"])
    raise ValueError("layer needs 'dur' or an envelope")


def render_layer(layer, rate, rng, semis=0.0):
    dur = layer_duration(layer)
    n = max(1, int(dur * rate))
    wave = layer.get("wave", "sine")
    if wave in ("noise", "pink", "brown"):
        x = noise(wave, n, rng)
    elif wave == "partials":
        x = partials(layer, n, rate, semis)
    else:
        x = oscillator(layer, n, rate, rng, semis)

    env = curve(layer.get("env"), 1.0)
    tau = layer.get("expdecay")
    am = layer.get("am")
    am_from = float(am.get("from", 0.0)) if am else 0.0
    am_depth = curve(am.get("depth"), 0.0) if am else None
    for i in range(n):
        t = i / rate
        a = env(t)
        if tau:
            a *= math.exp(-t / float(tau))
        if am and t >= am_from:
            d = am_depth(t)
            a *= 1.0 - d * (0.5 - 0.5 * math.cos(TWO_PI * float(am["rate"]) * (t - am_from)))
        x[i] *= a

    if "formants" in layer:
        x = formant_bank(x, layer["formants"], layer.get("formant_shift"), rate)
    for spec in layer.get("filters", []):
        x = apply_filter(x, spec, rate)
    g = 10 ** (float(layer.get("gain", 0.0)) / 20.0)
    if g != 1.0:
        x = [v * g for v in x]
    return x


def placements(layer, rng):
    """Where a layer sounds: once at 'at', at each of 'repeat.times', or every
    'repeat.every' seconds between 'from' and 'to' (or within each of 'ranges'); each with a
    little random variation of time, loudness and pitch."""
    rep = layer.get("repeat")
    at = float(layer.get("at", 0.0))
    if not rep:
        return [(at, 0.0, 0.0)]
    if "times" in rep:
        times = [float(t) for t in rep["times"]]
    else:
        times = []
        for lo, hi in rep.get("ranges", [[rep.get("from", 0.0), rep.get("to")]]):
            t = float(lo)
            while t < float(hi):
                times.append(t)
                t += float(rep["every"])
    gains = rep.get("gains")
    pitches = rep.get("pitches")
    out = []
    for k, t in enumerate(times):
        t += at + rng.uniform(-1, 1) * float(rep.get("jitter", 0.0))
        g = (float(gains[k % len(gains)]) if gains else 0.0) - rng.random() * float(rep.get("gain_jitter", 0.0))
        p = (float(pitches[k % len(pitches)]) if pitches else 0.0) + rng.uniform(-1, 1) * float(rep.get("pitch_jitter", 0.0))
        out.append((t, g, p))
    return out


def render(recipe, rate, seed):
    """Renders one recipe to a list of float samples, peak-normalised."""
    rng = random.Random(seed)
    length = float(recipe["length"])
    loop = bool(recipe.get("loop", False))
    n = int(round(length * rate))
    buf = [0.0] * n
    for layer in recipe["layers"]:
        for t0, gain_db, semis in placements(layer, rng):
            x = render_layer(layer, rate, rng, semis)
            g = 10 ** (gain_db / 20.0)
            start = int(round(t0 * rate))
            for i, v in enumerate(x):
                j = start + i
                if loop:
                    buf[j % n] += v * g
                elif 0 <= j < n:
                    buf[j] += v * g

    # Take out any offset, so loops and cuts do not click.
    mean = sum(buf) / n
    buf = [v - mean for v in buf]
    if not loop:
        fade_in = min(n, int(0.001 * rate))
        fade_out = min(n, int(float(recipe.get("fade_out", 0.01)) * rate))
        for i in range(fade_in):
            buf[i] *= i / fade_in
        for i in range(fade_out):
            buf[n - 1 - i] *= i / fade_out
    peak = max(abs(v) for v in buf)
    if peak <= 0:
        raise ValueError("recipe renders silence")
    target = 10 ** (float(recipe.get("peak", -1.0)) / 20.0)
    return [v * target / peak for v in buf]
