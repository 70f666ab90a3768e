#!/usr/bin/env python3
"""CSV files as a spreadsheet user or a script makes them, written by Python's csv module, for
the import tests; and the check that an exported CSV reads back with the same module.

Usage: csv_files.py write DIR   writes python-bom.csv (UTF-8 with a byte-order mark),
                                python-utf8.csv (without one) and python-gbk.csv (GBK as Windows writes it, code page 936)
       csv_files.py check DIR   reads DIR/exported.csv and compares it with EXPORTED
"""
import codecs
import csv
import os
import sys

# Rows of the files: commas, quotes, a duplicate, a line break in a reply (skipped), a
# character GBK cannot hold (skipped), the euro sign (GBK holds it), a keyword on two lines, a
# blank keyword (skipped).
ROWS = [
    ("关键词", "回复"),
    ("价格", "一百元, 含运费"),
    ("价格", '他说"包邮"'),
    ("Hello", "Hi"),
    ("多行", "第一行\n第二行"),
    ("表情", "好的\U0001F600"),
    ("欧元", "€5"),
    ("价格", "一百元, 含运费"),
    ("换行\r\n关键词", "keyword on two lines"),
    ("  ", "blank keyword"),
]

# The export of a thesaurus made from them: one row per reply, keywords in first-seen order.
EXPORTED = [
    ["关键词", "回复"],
    ["价格", "一百元, 含运费"],
    ["价格", '他说"包邮"'],
    ["Hello", "Hi"],
    ["欧元", "€5"],
    ["换行\r\n关键词", "keyword on two lines"],
]


def windows_euro(error):
    """Python's GBK lacks the euro sign, which Windows' code page 936 holds as 0x80."""
    if error.object[error.start:error.end] == "€":
        return b"\x80", error.end
    raise error


codecs.register_error("windows_euro", windows_euro)


def write(folder):
    os.makedirs(folder, exist_ok=True)
    for name, encoding, rows in (("python-bom.csv", "utf-8-sig", ROWS), ("python-utf8.csv", "utf-8", ROWS),
                                 ("python-gbk.csv", "gbk", [r for r in ROWS if r[0] != "表情"])):
        with open(os.path.join(folder, name), "w", encoding=encoding, errors="windows_euro", newline="") as f:
            csv.writer(f).writerows(rows)


def check(folder):
    path = os.path.join(folder, "exported.csv")
    with open(path, "rb") as f:
        if not f.read(3) == b"\xef\xbb\xbf":
            print("%s: no UTF-8 byte-order mark" % path)
            return 1
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, strict=True))
    if rows != EXPORTED:
        print("%s reads as\n%r\nexpected\n%r" % (path, rows, EXPORTED))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("write", "check"):
        sys.exit(__doc__)
    sys.exit(write(sys.argv[2]) if sys.argv[1] == "write" else check(sys.argv[2]))
