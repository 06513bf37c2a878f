"""Pages written from a form's directory and labels: schedules, statements, supporting details."""
import re
from pg import Page, est

OUTER = (716, 114)
INNER = (570, 110)


def parse(path):
    src = open(path).read()
    fields, tables, labels = [], [], {}
    m = re.search(r'block 1900 fields\n(.*?)\n\s*end\n', src, re.S)
    for line in m.group(1).split('\n'):
        f = re.match(r'\s*field (\w+) type (\d+)(.*)', line)
        if f:
            fields.append((f.group(1), int(f.group(2)), 'attr 0x40' in f.group(3)))
    m = re.search(r'block 2000 tables\n(.*?)\n\s*end\n', src, re.S)
    if m:
        for line in m.group(1).split('\n'):
            t = re.match(r'\s*table (\w+) first (\d+) last (\d+) word12 (\d+)', line)
            if t:
                tables.append((t.group(1), int(t.group(2)), int(t.group(3)), int(t.group(4))))
    for n, text in re.findall(r'label (\d+) "((?:[^"\\]|\\.)*)"', src):
        labels[int(n)] = text.replace('\\"', '"')
    title = re.search(r'\n\s*title "([^"]*)"', src).group(1)
    longtitle = re.search(r'\n\s*longtitle "([^"]*)"', src).group(1)
    return dict(fields=fields, tables=tables, labels=labels, title=title, longtitle=longtitle)


def split_label(text):
    m = re.match(r'^(\d+[a-z]?|[a-z])\s+(.*)$', text)
    if m:
        return m.group(1), m.group(2)
    return '', text


def heading(p, info, left, year='1998', omb='OMB No. 1545-0074', extra=None):
    p.band(70, sheet=True)
    words = info['title'].split(' ', 1)
    p.t(22, 6, words[0], 1)
    p.t(22, 20, words[1] if len(words) > 1 else '', 10)
    p.vline(150, 4, 52, width=2)
    p.t(160, 8, info['longtitle'], 10)
    if extra:
        p.t(160, 30, extra, 0)
    p.t(160, 44, left, 0)
    p.vline(690, 4, 52, width=2)
    p.t(700, 6, omb, 0)
    p.t(720, 20, year, 11)
    p.hline(20, 60, 812, width=3)


def fit(text, style, width):
    while est(text, style) > width and len(text) > 4:
        text = text[:-5] + '...'
    return text


def schedule(path, sheet_limit=1000, extra=None, inner=(), note='Attach to Form 1040. See instructions.'):
    info = parse(path)
    p = Page()
    heading(p, info, note, extra=extra)
    used = 70
    fields = info['fields']
    tables = {t[1]: t for t in info['tables']}
    in_table = set()
    for name, first, last, rows in info['tables']:
        in_table.update(range(first, last + 1))
    table_fields = {t[0] for t in info['tables']}
    body = []  # (height, emit)
    n = 0
    while n < len(fields):
        number = n + 1
        name, ftype, _ = fields[n]
        if name in table_fields:
            n += 1
            continue
        if number in tables:
            tname, first, last, rows = tables[number]
            shown = min(rows, 6)
            cols = list(range(first, last + 1))

            def emit_table(p, y, tname=tname, cols=cols, shown=shown):
                num, _ = split_label(info['labels'].get(cols[0], ''))
                if num:
                    p.t(100, y, num, 7)
                widths = []
                total = 830 - 122
                amount_cols = [c for c in cols if fields[c - 1][1] in (10, 11, 12)]
                text_cols = [c for c in cols if c not in amount_cols]
                x = 0
                lines = []
                for c in cols:
                    w = 114 if c in amount_cols else (total - 120 * len(amount_cols)) // max(1, len(text_cols)) - 10
                    _, lab = split_label(info['labels'].get(c, fields[c - 1][0]))
                    p.t(122 + x, y, fit(lab, 0, w), 0)
                    lines.append(f'  column {fields[c - 1][0]} {x} {w}')
                    x += w + 10
                p.hline(118, y + 11, 714)
                p.raw(f'table {tname} 122 {y + 14} rows 1 {shown} height 16 scroll')
                for l in lines:
                    p.raw(l)
                p.raw('end')
                for r in range(shown + 1):
                    p.hline(118, y + 13 + r * 16, 714)
                return 14 + shown * 16 + 6

            body.append((14 + shown * 16 + 8, emit_table))
            n = cols[-1]
            continue
        label = info['labels'].get(number, name)
        num, text = split_label(label)

        def emit_row(p, y, name=name, ftype=ftype, num=num, text=text, number=number):
            if ftype in (7, 8, 9):
                t = fit(text, 1, 380)
                p.row(y, num, t, None)
                p.field(name, 520 if ftype == 7 else 600, y - 1, 310 if ftype == 7 else 230)
            else:
                col = INNER if name in inner else OUTER
                t = fit(text, 1, col[0] - 24 - 126 - 30)
                p.row(y, num, t, name, col)
            return 18

        body.append((18, emit_row))
        n += 1
    # Bands of at most 300 units; a new sheet when the page is full.
    i = 0
    while i < len(body):
        h = 4
        j = i
        while j < len(body) and h + body[j][0] <= 300:
            h += body[j][0]
            j += 1
        height = h + 4
        new_sheet = used + height > sheet_limit
        if new_sheet:
            used = 0
        p.band(height, sheet=new_sheet)
        used += height
        y = 4
        for k in range(i, j):
            body[k][1](p, y)
            y += body[k][0]
        p.hline(20, height - 2, 812)
        i = j
    return p


def build_schedule(path, footer='For Paperwork Reduction Act Notice, see Form 1040 instructions.', **kw):
    p = schedule(path, **kw)
    p.band(20)
    info = parse(path)
    p.t(22, 4, footer, 6)
    p.t(700, 4, info['title'] + ' 1998', 7)
    return p.finish()


def statement(path, year='1998', copy='Copy B--For Recipient', left_texts=(), omb='OMB No. 1545-0008'):
    """A statement (W-2, 1099): text boxes on the left, numbered amount boxes
    in two columns on the right."""
    info = parse(path)
    p = Page()
    fields = info['fields']
    texts = [(i + 1, f) for i, f in enumerate(fields) if f[1] in (7, 8, 9)]
    amounts = [(i + 1, f) for i, f in enumerate(fields) if f[1] not in (7, 8, 9)]
    rows = (len(amounts) + 1) // 2
    height = max(len(texts) * 44, rows * 36) + 100
    p.band(height, sheet=True)
    p.box(20, 4, 812, height - 8, width=3)
    p.t(30, 10, info['title'], 11)
    p.t(200, 12, info['longtitle'], 10)
    p.t(620, 10, year, 11)
    p.t(700, 14, omb, 0)
    p.t(30, 36, copy, 7)
    p.hline(20, 54, 812, width=2)
    y = 58
    for number, (name, ftype, _) in texts:
        num, text = split_label(info['labels'].get(number, name))
        p.box(20, y, 400, 44, width=1)
        p.t(24, y + 2, (num + ' ' if num else '') + fit(text, 0, 380), 0)
        p.field(name, 30, y + 20, 380, 16, framed=False)
        y += 44
    for k, (number, (name, ftype, _)) in enumerate(amounts):
        col, row = k % 2, k // 2
        x = 420 + col * 206
        yy = 58 + row * 36
        num, text = split_label(info['labels'].get(number, name))
        p.box(x, yy, 206, 36, width=1)
        p.t(x + 4, yy + 2, (num + ' ' if num else '') + fit(text, 0, 190), 0)
        p.field(name, x + 60, yy + 17, 140, 15, framed=False)
    p.t(30, height - 24, 'Department of the Treasury--Internal Revenue Service', 0)
    return p.finish()


def details(path):
    info = parse(path)
    p = Page()
    p.band(60, sheet=True)
    p.t(22, 6, info['title'], 10)
    p.t(22, 30, 'Itemize the line: each amount with what it is for. The total goes to the line.', 1)
    p.hline(20, 56, 812, width=3)
    p.band(250)
    p.t(30, 4, 'Description', 7)
    p.t(600, 4, 'Amount', 7, w=226, align='right')
    p.hline(26, 20, 804)
    p.raw('table LINES 30 22 rows 1 12 height 18 scroll')
    p.raw('  column DESC 0 560')
    p.raw('  column AMOUNT 570 226')
    p.raw('end')
    for r in range(13):
        p.hline(26, 22 + r * 18 - 1, 804)
    p.vline(596, 20, 218)
    p.band(30)
    p.t(430, 8, 'Total', 7, w=140, align='right')
    p.field('TOTAL', 600, 6, 226, 16)
    return p.finish()
