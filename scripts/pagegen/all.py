#!/usr/bin/env python3
"""Writes the page sections of the default library's sources.

The pages are ordinary page-language text (docs/formlib.md, "Pages") and may
be edited by hand; this writes them again from the forms' field directories
and labels (Form 1040 from its own layout in f1040.py). Run it from the
repository's root after a form's fields change, then review the diff:

    scripts/pagegen/all.py [FORM...]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from apply import apply  # noqa: E402
import f1040  # noqa: E402
import generic  # noqa: E402

L = 'library/'
STATEMENTS = {
    'W2': dict(copy="Copy B--To Be Filed With Employee's FEDERAL Tax Return"),
    'F1099INT': dict(copy='Copy B--For Recipient', omb='OMB No. 1545-0112'),
    'F1099DIV': dict(copy='Copy B--For Recipient', omb='OMB No. 1545-0110'),
    'F1099R': dict(copy='Copy B--Report this income on your Federal tax return', omb='OMB No. 1545-0119'),
}
SCHEDULES = ('SCHA', 'SCHB', 'SCHC', 'SCHD', 'SCHSE', 'TAXSUM')
DETAILS = ('ITEMI', 'ITEM', 'ITEMD')


def write(name):
    path = L + name + '.formlib'
    if name == 'F1040':
        apply(path, f1040.build())
    elif name in STATEMENTS:
        apply(path, generic.statement(path, **STATEMENTS[name]))
    elif name == 'TAXSUM':
        apply(path, generic.build_schedule(path, note='The main lines of your Form 1040 as they stand.',
                                          footer='Figured from Form 1040; change the entries there.'))
    elif name in SCHEDULES:
        apply(path, generic.build_schedule(path))
    elif name in DETAILS:
        apply(path, generic.details(path))
    else:
        sys.exit('no page for ' + name)


if __name__ == '__main__':
    for form in sys.argv[1:] or ['F1040', *STATEMENTS, *SCHEDULES, *DETAILS]:
        write(form)
