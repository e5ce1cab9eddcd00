"""Reading the hand-drawn base SVGs and assembling one SVG document per sprite."""
import os
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", SVG_NS)


def _local(tag):
    return tag.split("}", 1)[-1]


class BaseDrawing:
    """One hand-drawn SVG: its default palette, its <defs> and its named groups."""

    def __init__(self, path):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        root = ET.parse(path).getroot()
        self.css = ""
        self.defs = []
        self.groups = {}
        self.def_items = {}
        for child in root:
            tag = _local(child.tag)
            if tag == "style":
                self.css += child.text or ""
            elif tag == "defs":
                for d in child:
                    self.defs.append(_serialise(d))
                    if d.get("id"):
                        self.def_items[d.get("id")] = d
            elif tag == "g" and child.get("id"):
                self.groups[child.get("id")] = child

    def group(self, gid, transform=None, extra_attrs=""):
        g = self.groups.get(gid)
        if g is None:
            raise KeyError("%s has no group %r" % (self.path, gid))
        inner = "".join(_serialise(c) for c in g)
        attrs = ' id="%s"' % gid
        for k, v in g.attrib.items():
            if k in ("id", "display"):
                continue
            attrs += ' %s="%s"' % (k, _esc(v))
        if transform:
            attrs += ' transform="%s"' % transform
        return "<g%s%s>%s</g>" % (attrs, extra_attrs, inner)

    def has(self, gid):
        return gid in self.groups

    def def_attr(self, did, attr):
        return self.def_items[did].get(attr)


def _esc(v):
    return v.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


def _serialise(el):
    s = ET.tostring(el, encoding="unicode", short_empty_elements=True)
    # ElementTree writes the default namespace on every fragment; the document has it once.
    return s.replace(' xmlns="%s"' % SVG_NS, "")


class Library:
    """All base drawings of the horse, loaded once per process."""

    def __init__(self, src_dir):
        self.dir = src_dir
        self.items = {}
        for fn in sorted(os.listdir(src_dir)):
            if fn.endswith(".svg"):
                d = BaseDrawing(os.path.join(src_dir, fn))
                self.items[d.name] = d

    def __getitem__(self, name):
        return self.items[name]


class Doc:
    """An SVG document in horse space, built from parts."""

    def __init__(self):
        self.css = []
        self.defs = []
        self.body = []
        self._used = set()

    def use(self, drawing):
        """Bring in a base drawing's palette and definitions (once)."""
        if drawing.name in self._used:
            return self
        self._used.add(drawing.name)
        self.css.append(drawing.css)
        self.defs.extend(drawing.defs)
        return self

    def add(self, svg):
        self.body.append(svg)
        return self

    def behind(self, svg):
        """A copy of the document with `svg` drawn beneath everything else."""
        d = Doc()
        d.css, d.defs, d.body, d._used = list(self.css), list(self.defs), [svg] + self.body, set(self._used)
        return d

    def inside(self, shape):
        """A copy of the document cut to `shape` (an SVG element in horse space)."""
        d = self.behind("")
        d.defs.append('<clipPath id="card-inside">%s</clipPath>' % shape)
        d.body = ['<g clip-path="url(#card-inside)">%s</g>' % "".join(self.body)]
        return d

    def define(self, svg):
        self.defs.append(svg)
        return self

    def style(self, css):
        self.css.append(css)
        return self

    def text(self, box, width=None, height=None):
        """The document as SVG text showing the horse-space rectangle `box` (x, y, w, h)."""
        x, y, w, h = box
        width = w if width is None else width
        height = h if height is None else height
        return ('<svg xmlns="%s" width="%s" height="%s" viewBox="%s %s %s %s">'
                '<style>%s</style><defs>%s</defs>%s</svg>') % (
            SVG_NS, _n(width), _n(height), _n(x), _n(y), _n(w), _n(h),
            "\n".join(self.css), "".join(self.defs), "".join(self.body))


def _n(v):
    if isinstance(v, float) and v.is_integer():
        v = int(v)
    return str(v) if isinstance(v, int) else "%.4f" % v
