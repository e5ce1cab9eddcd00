"""The numbered accessories: which base drawing, colours, print and trim each
number gets, and the SVG of each sprite and card.

Saddles, saddle pads, head collars and bandages 1 to 15 make the horse better
(the lower the number, the bigger the bonus, in steps of three); they are drawn
finer the bigger their bonus: gold and gems for 1 to 3, gold for 4 to 6, silver
for 7 to 9, piping and an emblem below that. Each carries the emblem of what it
improves: a heart for stamina, a horseshoe for jumping, a lightning bolt for speed.
Numbers from 16 on, blankets and decorations are the everyday, colourful ones.
"""
import math

from geom import add, mul, norm, perp, rotate, angle_of
import hair
from svgdoc import Doc

GHOST_FILTER = ('<filter id="ghost" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" '
                'values="0.25 0 0 0 0.72 0 0.25 0 0 0.74 0 0 0.25 0 0.78 0 0 0 1 0"/></filter>')

# ---------------------------------------------------------------- colours

# (name, main, print colour, trim colour)
COLOURWAYS = [
    ("strawberry", "#ff6f91", "#ffffff", "#c9184a"),
    ("sky", "#5ab8ff", "#ffffff", "#1f6fbf"),
    ("sunshine", "#ffd23f", "#ff8c42", "#e07a00"),
    ("mint", "#74d9a8", "#ffffff", "#23946c"),
    ("lavender", "#b9a2ff", "#ffffff", "#6a4cc2"),
    ("tangerine", "#ff9f45", "#fff3c4", "#c85000"),
    ("turquoise", "#2ec4c6", "#fffbe0", "#13787a"),
    ("cherry", "#e63946", "#ffd6d9", "#8f1722"),
    ("ocean", "#3a6fd8", "#9fd3ff", "#1d3f8f"),
    ("grape", "#8e44d6", "#f3c4ff", "#4e1d85"),
    ("lime", "#a6d84a", "#ffffff", "#5e8f1c"),
    ("bubblegum", "#ff8fd1", "#fff0fa", "#d6338f"),
    ("navy", "#2f3e80", "#ffd23f", "#ffd23f"),
    ("chocolate", "#7b4b2a", "#f5d6a8", "#f5d6a8"),
    ("cream", "#fff1d0", "#ff8fa3", "#e0a060"),
    ("liquorice", "#3b3640", "#ff6f91", "#ff6f91"),
    ("forest", "#2f8f57", "#ffe066", "#1c5c36"),
    ("raspberry", "#c2185b", "#ffc1e3", "#7a0e39"),
    ("peach", "#ffb59e", "#ffffff", "#e2725b"),
    ("ice", "#a8e6ff", "#3a86ff", "#2176c7"),
    ("snow", "#fbfbfb", "#5ab8ff", "#5ab8ff"),
    ("plum", "#6d3a7d", "#e6c8ff", "#e6c8ff"),
    ("rosegold", "#e8b4a0", "#fff5ee", "#b8735c"),
    ("poppy", "#d62828", "#ffffff", "#ffffff"),
]
CW = {c[0]: c for c in COLOURWAYS}

# rich colours for the finest items, by bonus tier (5 = biggest bonus)
TIER_COLOURS = {
    5: ["#b5123a", "#2446b0", "#7128b8"],      # ruby, sapphire, amethyst
    4: ["#128a55", "#b8186f", "#1f2d6b"],      # emerald, magenta, midnight
    3: ["#15838c", "#e5533f", "#5b3fa8"],      # teal, coral, violet
    2: ["#e84a8a", "#2e9bd6", "#f29a1d"],      # pink, blue, orange
    1: ["#8bc34a", "#ff7f6e", "#6f7de0"],      # green, salmon, periwinkle
}
GOLD = ("#ffcf3f", "#d99a16", "#fff1a8")
SILVER = ("#dfe5ec", "#9aa6b4", "#ffffff")
STEEL = ("#c9ced6", "#8c95a1", "#f4f6f8")
GEMS = ["#ff3d7f", "#3ad0ff", "#7dff8a", "#c77dff", "#fff06a"]
BONUS_EMBLEM = {1: "m-heart", 2: "m-horseshoe", 0: "m-bolt"}   # by id mod 3: stamina, jumping, speed
EMBLEM_FILL = {"m-heart": "#ff4f7b", "m-horseshoe": "#c9ced6", "m-bolt": "#ffd23f"}

PATTERNS = ["plain", "dots", "stars", "gingham", "hearts", "stripes", "flowers", "zigzag", "tartan",
            "moons", "polka", "horseshoes", "diagonal", "argyle", "clovers", "waves", "checks"]


def _hex(c):
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def _mix(a, b, t):
    a, b = _hex(a), _hex(b)
    return "#%02x%02x%02x" % tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def darker(c, t=0.22):
    return _mix(c, "#2a1a12", t)


def lighter(c, t=0.35):
    return _mix(c, "#ffffff", t)


def luminance(c):
    r, g, b = _hex(c)
    return 0.299 * r + 0.587 * g + 0.114 * b


def tier_of(item_id):
    """Bonus tier of a saddle, pad, head collar or bandage: 5 for ids 1-3 down to
    1 for 13-15, 0 above."""
    return 5 - (item_id - 1) // 3 if 1 <= item_id <= 15 else 0


# ---------------------------------------------------------------- a variant


class Look:
    """Everything that makes one numbered item look the way it does."""

    def __init__(self, shape, main, pcol, trim, pattern="plain", tier=0, emblem=None, metal=STEEL,
                 second=None, quilt=False, fleece="#fff8ee", pscale=1.0, gem=None, stitch=None,
                 plate=None, emblem_fill=None):
        self.shape, self.main, self.pcol, self.trim = shape, main, pcol, trim
        self.pattern, self.tier, self.emblem, self.metal = pattern, tier, emblem, metal
        self.second = second or darker(main, 0.3)
        self.quilt, self.fleece, self.pscale = quilt, fleece, pscale
        self.gem = gem or GEMS[0]
        self.stitch = stitch or ("#ffffff" if luminance(main) < 170 else darker(main, 0.45))
        # the emblem sits on a metal plate on the finer items; gems ring the finest
        self.plate = tier >= 3 if plate is None else plate
        self.emblem_fill = emblem_fill

    def key(self):
        return (self.shape, self.main, self.pcol, self.trim, self.pattern, self.tier, self.emblem, self.second)

    def css(self):
        m = self.metal
        rules = {
            ".a-main": "fill:%s" % self.main,
            ".a-main-s": "fill:none;stroke:%s" % self.main,
            ".a-fleece-s": "fill:none;stroke:%s" % self.fleece,
            ".a-main-d": "fill:%s" % darker(self.main),
            ".a-main-l": "fill:%s" % lighter(self.main),
            ".a-second": "fill:%s" % self.second,
            ".a-second-d": "fill:%s" % darker(self.second),
            ".a-trim": "fill:none;stroke:%s" % self.trim,
            ".a-trim-f": "fill:%s" % self.trim,
            ".a-stitch": "stroke:%s" % self.stitch,
            ".a-fleece": "fill:%s" % self.fleece,
            ".a-metal": "fill:%s" % m[0],
            ".a-metal-d": "fill:%s" % m[1],
            ".a-metal-l": "fill:%s" % m[2],
            ".a-metal-s": "fill:none;stroke:%s" % m[0],
            ".a-gem": "fill:%s" % self.gem,
            ".a-strap": "stroke:%s" % self.trim,
            ".p1": "fill:%s" % self.pcol,
            ".p2": "fill:%s" % self.trim,
            ".p1s": "fill:none;stroke:%s" % self.pcol,
            ".p2s": "fill:none;stroke:%s" % self.trim,
            ".m2": "fill:%s" % (m[0] if self.tier >= 3 else "#ffd23f"),
        }
        if self.pattern == "plain":
            rules[".a-pat"] = "display:none"
            rules[".a-pat-s"] = "display:none"
        else:
            rules[".a-pat"] = "fill:url(#pat)"
            rules[".a-pat-s"] = "fill:none;stroke:url(#pat)"
        if not self.quilt:
            rules[".quilt"] = "display:none"
        for t in range(1, 6):
            if self.tier < t:
                rules[".t%d" % t] = "display:none"
        if self.tier > 0:
            rules[".t0"] = "display:none"
        return "\n".join("%s{%s}" % kv for kv in rules.items())

    def defs(self, lib):
        out = []
        if self.pattern != "plain":
            pat = lib["patterns"].def_items[self.pattern]
            attrs = dict(pat.attrib)
            tr = attrs.get("patternTransform", "")
            if self.pscale != 1.0:
                tr = ("scale(%g) " % self.pscale) + tr
            inner = "".join(_ser(c) for c in pat)
            out.append('<pattern id="pat" patternUnits="userSpaceOnUse" width="%s" height="%s"%s>%s</pattern>' % (
                attrs["width"], attrs["height"], (' patternTransform="%s"' % tr) if tr.strip() else "", inner))
        out.append(emblem_symbol(self.emblem, self.plate, self.tier >= 5, self.metal, self.gem,
                                 self.emblem_fill))
        return "".join(out)


def _ser(el):
    from svgdoc import _serialise
    return _serialise(el)


def emblem_symbol(motif, plate, gems, metal, gem, fill=None):
    """The badge an item wears: the motif, on a round metal plate for the finer
    items, ringed with gems on the finest."""
    if not motif:
        return '<symbol id="emblem" overflow="visible"></symbol>'
    fill = fill or EMBLEM_FILL.get(motif, "#ffffff")
    parts = []
    if plate:
        parts.append('<circle r="15" style="fill:%s;stroke:#5b3a29;stroke-width:3"/>' % metal[0])
        parts.append('<circle r="11.5" style="fill:%s"/>' % darker(metal[0], 0.14))
        if gems:
            for a in (0, 120, 240):
                x, y = 15 * math.sin(math.radians(a)), -15 * math.cos(math.radians(a))
                parts.append('<use href="#m-gem" transform="translate(%.1f,%.1f) scale(0.42)" style="fill:%s"/>' % (x, y, gem))
        parts.append('<use href="#%s" transform="scale(0.8)" style="fill:%s"/>' % (motif, fill))
    else:
        parts.append('<use href="#%s" transform="scale(1.05)" style="fill:%s"/>' % (motif, fill))
    return '<symbol id="emblem" overflow="visible">%s</symbol>' % "".join(parts)


# ---------------------------------------------------------------- choosing looks


def bonus_looks(kind_shapes, offset, count, everyday):
    """Looks for items 1..count of a bonus kind: 1-15 by tier, the rest everyday."""
    looks = []
    for i in range(1, count + 1):
        t = tier_of(i)
        if t:
            main = TIER_COLOURS[t][(i - 1 + offset) % 3]
            metal = GOLD if t >= 4 else SILVER
            trim = metal[0] if t >= 3 else lighter(main, 0.6)
            pattern = {5: "sparkles", 4: "plain", 3: "plain", 2: "plain", 1: "plain"}[t]
            look = Look(kind_shapes[(i - 1) % len(kind_shapes)], main, lighter(metal[0], 0.2) if t >= 4 else "#ffffff",
                        trim, pattern=pattern, tier=t, emblem=BONUS_EMBLEM[i % 3], metal=metal,
                        quilt=t >= 2, gem=GEMS[(i + offset) % len(GEMS)], pscale=0.8)
            looks.append(look)
        else:
            looks.append(everyday(i - 16))
    return looks


def everyday_looks(shapes, n, offset=0, patterns=PATTERNS, cw_step=7, pat_step=5, **kw):
    """n distinct everyday looks: colourway and print advance with steps that share
    no factor with the list lengths, so no two numbers look alike."""
    out = []
    for k in range(n):
        name, main, pcol, trim = COLOURWAYS[(k * cw_step + offset) % len(COLOURWAYS)]
        pattern = patterns[(k * pat_step + offset) % len(patterns)]
        out.append(Look(shapes[k % len(shapes)], main, pcol, trim, pattern=pattern, **kw))
    return out


def check_distinct(kind, looks):
    seen = {}
    for i, look in enumerate(looks, 1):
        k = look.key()
        if k in seen:
            raise SystemExit("%s %d looks like %s %d" % (kind, i, kind, seen[k]))
        seen[k] = i


# ---------------------------------------------------------------- the kinds


def item_doc(art, drawing, look):
    lib = art.lib
    doc = Doc().use(lib["motifs"]).use(lib["patterns"]).use(lib[drawing])
    doc.style(look.css())
    doc.define(look.defs(lib))
    return doc


def add_saddle_pads(art):
    shapes = ["square", "round", "fleece"]

    def everyday(k):
        return EVERYDAY_PADS[k]
    EVERYDAY_PADS = everyday_looks(shapes, 35, offset=0, quilt=True)
    EVERYDAY_PADS[-1].pattern = "rainbow"      # the very last pad is the rainbow one
    looks = bonus_looks(shapes, 0, 50, everyday)
    check_distinct("saddle pad", looks)
    for i, look in enumerate(looks, 1):
        doc = item_doc(art, "saddle_pad", look).add(art.lib["saddle_pad"].group(look.shape))
        art.sprite("saddle_pad", "assets_horse_schabracke_%02d" % i, doc, "saddlePad")
        art.card("saddle_pad", "assets_horse_schabracke_%02d" % i, doc)


# everyday saddles: (cut, flap and skirt, seat, piping, print, print colour)
EVERYDAY_SADDLES = [
    ("english", "#9b5e34", "#5c3218", "#e3b27a", "plain", None),
    ("western", "#b8743f", "#6e3f20", "#f0c48a", "plain", None),
    ("english", "#3b3640", "#26222a", "#9aa6b4", "plain", None),
    ("english", "#ff6f91", "#ffffff", "#c9184a", "hearts", "#ffffff"),
    ("western", "#5ab8ff", "#1f3f8f", "#ffffff", "stars", "#ffffff"),
    ("english", "#b9a2ff", "#6a4cc2", "#ffffff", "dots", "#ffffff"),
    ("western", "#7b4b2a", "#f5d6a8", "#f5d6a8", "plain", None),
    ("english", "#74d9a8", "#23946c", "#ffffff", "flowers", "#ffffff"),
    ("english", "#e63946", "#3b3640", "#ffffff", "plain", None),
    ("western", "#ff8fd1", "#b9a2ff", "#ffffff", "moons", "#fff0fa"),
    ("english", "#fff1d0", "#e0a060", "#e0a060", "plain", None),
    ("western", "#2f3e80", "#ffd23f", "#ffd23f", "stars", "#ffd23f"),
    ("english", "#ff9f45", "#7b4b2a", "#fff3c4", "zigzag", "#fff3c4"),
    ("western", "#3b3640", "#ff6f91", "#ff6f91", "hearts", "#ff6f91"),
    ("english", "#2ec4c6", "#13787a", "#fffbe0", "waves", "#fffbe0"),
    ("western", "#c98b5a", "#8a5530", "#fff1d0", "plain", None),
    ("english", "#8e44d6", "#ffd23f", "#ffd23f", "sparkles", "#f3c4ff"),
    ("western", "#fbfbfb", "#5ab8ff", "#5ab8ff", "horseshoes", "#5ab8ff"),
]


def add_saddles(art):
    shapes = ["english", "western"]

    def everyday(k):
        cut, main, seat, trim, pattern, pcol = EVERYDAY_SADDLES[k]
        return Look(cut, main, pcol or "#ffffff", trim, pattern=pattern, second=seat, pscale=0.8)
    looks = bonus_looks(shapes, 1, 33, everyday)
    for look in looks:
        if look.tier:
            look.second = darker(look.main, 0.45)
    check_distinct("saddle", looks)
    for i, look in enumerate(looks, 1):
        doc = item_doc(art, "saddle", look).add(art.lib["saddle"].group(look.shape))
        art.sprite("saddle", "assets_horse_saettel_%02d" % i, doc, "saddle")
        art.card("saddle", "assets_horse_saettel_%02d" % i, doc)


# blankets: (cut, colourway, print, emblem, emblem colour)
BLANKETS = [
    ("stable", "sky", "stars", None, None),
    ("fleece", "strawberry", "plain", "m-heart", "#ffffff"),
    ("show", "navy", "plain", "m-crown", "#ffcf3f"),
    ("stable", "mint", "gingham", None, None),
    ("fleece", "lavender", "moons", None, None),
    ("show", "cherry", "plain", "m-horseshoe", "#ffcf3f"),
    ("stable", "sunshine", "dots", "m-sun", "#ff8c42"),
    ("fleece", "turquoise", "plain", "m-flower", "#fffbe0"),
    ("show", "grape", "sparkles", "m-star", "#ffcf3f"),
    ("stable", "chocolate", "tartan", None, None),
    ("fleece", "bubblegum", "hearts", None, None),
    ("show", "forest", "plain", "m-clover", "#ffe066"),
]


def add_blankets(art):
    looks = []
    for cut, cw, pattern, emblem, efill in BLANKETS:
        name, main, pcol, trim = CW[cw]
        looks.append(Look(cut, main, pcol, trim, pattern=pattern, emblem=emblem, emblem_fill=efill,
                          plate=(cut == "show"), metal=GOLD if cut == "show" else STEEL))
    check_distinct("blanket", looks)
    for i, look in enumerate(looks, 1):
        doc = item_doc(art, "blanket", look).add(art.lib["blanket"].group(look.shape))
        art.sprite("blanket", "assets_horse_decke_%02d" % i, doc, "blanket")
        art.card("blanket", "assets_horse_decke_%02d" % i, doc)


def add_head_collars(art):
    shapes = ["strap", "leather", "rope"]
    everyday = everyday_looks(shapes, 38, offset=3, cw_step=5, pat_step=7, pscale=0.45)
    looks = bonus_looks(shapes, 2, 53, lambda k: everyday[k])
    for look in looks:
        look.pscale = 0.45
    check_distinct("head collar", looks)
    lib = art.lib
    for i, look in enumerate(looks, 1):
        doc = item_doc(art, "head_collar", look).add(lib["head_collar"].group(look.shape))
        art.sprite("head_collar", "assets_horse_halfter_%02d" % i, doc, "headCollar")
        # on the card the collar sits on a faint head, or it would be a tangle of straps
        card = item_doc(art, "head_collar", look).use(lib["body"]).define(GHOST_FILTER)
        card.add('<clipPath id="head-only"><rect x="150" y="-500" width="190" height="215"/></clipPath>')
        card.add('<g clip-path="url(#head-only)"><g filter="url(#ghost)">%s%s</g></g>' % (
            lib["body"].group("front"), lib["body"].group("eye")))
        card.add(lib["head_collar"].group(look.shape))
        art.card("head_collar", "assets_horse_halfter_%02d" % i, card)


def add_bandages(art):
    shapes = ["wrap", "fleece", "boot"]
    everyday = everyday_looks(shapes, 31, offset=5, cw_step=11, pat_step=3, pscale=0.55)
    looks = bonus_looks(shapes, 1, 46, lambda k: everyday[k])
    for look in looks:
        look.pscale = 0.55
        if look.shape == "fleece":
            look.fleece = lighter(look.main, 0.75)
    check_distinct("bandage", looks)
    lib = art.lib
    x, y = art.rig.px("leg1")
    for i, look in enumerate(looks, 1):
        group = lib["bandage"].group(look.shape, transform="translate(%g,%g)" % (x, y))
        doc = item_doc(art, "bandage", look).add(group)
        art.sprite("bandage", "assets_horse_bandagen_%02d" % i, doc, "bandage1")
        # the card shows a pair
        card = item_doc(art, "bandage", look)
        card.add(lib["bandage"].group(look.shape, transform="translate(0,-200)"))
        card.add(lib["bandage"].group(look.shape, transform="translate(52,-192)"))
        art.card("bandage", "assets_horse_bandagen_%02d" % i, card)


def add_all(art):
    add_saddle_pads(art)
    add_saddles(art)
    add_blankets(art)
    add_head_collars(art)
    add_bandages(art)
    import decorations
    decorations.add_all(art)
