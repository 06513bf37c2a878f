"""Replaces the page section of a library source with a newly written one."""
MARKER = '    # The printed form'


def apply(path, text, marker=MARKER):
    lines = open(path).read().split('\n')
    out = []
    i = 0
    while i < len(lines):
        if lines[i].startswith(marker):
            i += 1
            continue
        if lines[i].startswith('    page '):
            depth = 0
            while True:
                word = lines[i].strip()
                if word.startswith(('page ', 'band ', 'table ', 'image ')) or word == 'stops':
                    depth += 1
                if word == 'end':
                    depth -= 1
                i += 1
                if depth == 0:
                    break
            continue
        out.append(lines[i])
        i += 1
    src = '\n'.join(out)
    tail = '  end\nend\n'
    assert src.endswith(tail), path
    comment = marker + ': one layout, a band per printed part, sheets for the pages.\n'
    open(path, 'w').write(src[:-len(tail)] + comment + text + tail)
