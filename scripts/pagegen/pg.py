"""Helpers that write page sections of library sources in the page language."""
SIZES = [6, 8, 10, 12, 14, 18] * 7 + [8, 10, 12, 14, 18, 8, 10, 12, 12, 9, 9, 9, 9, 9, 9, 9, 10]


def q(s):
    s = s.replace('\u2014', '--').replace('\u2013', '-')
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def est(text, style, res=100):
    pts = SIZES[style]
    cond = 24 <= style <= 41 or style in (55, 56, 57)
    return int(len(text) * pts * res / 72 * (0.45 if cond else 0.52)) + 2


class Page:
    def __init__(self, width=850, res=100):
        self.width = width
        self.res = res
        self.out = []
        self.band_h = None
        self.rowcfg = dict(num=100, label=122, numstyle=7, style=1, h=12)

    def band(self, height, sheet=False, collapsible=False):
        if self.band_h is not None:
            self.out.append('      end')
        self.band_h = height
        opts = (' sheet' if sheet else '') + (' collapsible' if collapsible else '')
        self.out.append(f'      band {height}{opts}')

    def raw(self, line):
        self.out.append('        ' + line)

    def text(self, x, y, w, h, style, *lines, align=None, oneline=False):
        parts = [f'text {x} {y} {w} {h} style {style}']
        if align:
            parts.append(align)
        if oneline:
            parts.append('oneline')
        for ln in lines:
            if isinstance(ln, int):
                parts.append(f'style {ln}')
            else:
                parts.append(q(ln))
        self.raw(' '.join(parts))

    def t(self, x, y, s, style=1, w=None, align=None):
        """A one-line text whose width is estimated."""
        if w is None:
            w = min(est(s, style, self.res), self.width - x)
        h = int(SIZES[style] * self.res / 72) + 3
        self.text(x, y, w, h, style, s, align=align)
        return x + w

    def hline(self, x, y, length, width=1, second=False):
        self.raw(f'hline {x} {y} {length} width {width}' + (' second' if second else ''))

    def vline(self, x, y, length, width=1, second=False):
        self.raw(f'vline {x} {y} {length} width {width}' + (' second' if second else ''))

    def box(self, x, y, w, h, edges=None, shade=None, width=None):
        s = f'box {x} {y} {w} {h}'
        if edges:
            s += f' edges {edges}'
        if shade is not None:
            s += f' shade {shade}'
        if width is not None:
            s += f' width {width}'
        self.raw(s)

    def dots(self, x1, x2, y):
        if x2 - x1 >= 10:
            self.raw(f'dots {x1} {y + 1} {x2 - x1}')

    def field(self, name, x, y, w, h=14, kind=None, value=None, framed=True):
        if framed:
            self.box(x, y, w, h, width=1)
        s = f'field {name} {x} {y} {w} {h}'
        if kind is not None:
            s += f' kind {kind}'
        if value is not None:
            s += f' value {value}'
        self.raw(s)

    def check(self, name, x, y, size=10):
        self.raw(f'check {name} {x} {y} size {size}')

    def row(self, y, num, label, field=None, col=None, w=None, tag=True, labelx=None, dots=True, numstyle=None):
        """A numbered line: number, label, leader, the line's tag and its amount box."""
        c = self.rowcfg
        if num:
            self.t(c['num'], y, num, numstyle if numstyle is not None else c['numstyle'])
        lx = labelx if labelx is not None else c['label']
        x, fw = col if col else (0, 0)
        tagx = x - 24
        if label and field is not None and dots:
            h = int(SIZES[c['style']] * self.res / 72) + 3
            self.text(lx, y, tagx - 2 - lx, h, c['style'], label, align='leader')
        elif label:
            self.t(lx, y, label, c['style'])
        if field is None:
            return
        if w:
            fw = w
        if tag and num:
            self.t(tagx, y, num, c['numstyle'], w=22, align='right')
        self.field(field, x, y - 1, fw)

    def finish(self, layout=None):
        self.out.append('      end')
        head = f'    page width {self.width} resolution {self.res}'
        if layout:
            head = f'    page layout {layout} width {self.width} resolution {self.res}'
        return '\n'.join([head] + self.out + ['    end']) + '\n'
