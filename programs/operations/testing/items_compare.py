#!/usr/bin/env python3
# Test support: two item tables (nomm) read with python3-dbf, the source a
# package was exported from and the database that imported it. Every live
# item of the source must be in the target once, equal in each field the
# package carries (code, name, group, unit, delivery price in lei, VAT
# type, excise position, customs position and rate) or the import derives
# (the VAT and excise rates); the target's sale price is 0. Prints one line
# per item and "N items equal"; exits 1 at the first difference.
# Usage: items_compare.py SOURCE.DBF TARGET.DBF
import sys

import dbf

CARRIED = ["COD", "DENUM", "GRUPA", "UM", "PVIN", "TVAPOZ", "ACZPOZ", "VAMAPOZ", "VAMA"]
DERIVED = ["TVA", "ACZ"]


def items(path):
    table = dbf.Table(path, codepage="cp437")
    table.open(dbf.READ_ONLY)
    out = {}
    try:
        for rec in table:
            if dbf.is_deleted(rec):
                continue
            row = {f.upper(): rec[f] for f in table.field_names}
            code = row["COD"].rstrip()
            if code in out:
                sys.exit("item %s twice in %s" % (code, path))
            out[code] = row
    finally:
        table.close()
    return out


def same(a, b):
    if isinstance(a, str) or isinstance(b, str):
        return (a or "").rstrip() == (b or "").rstrip()
    return abs((a or 0) - (b or 0)) < 1e-9


source, target = items(sys.argv[1]), items(sys.argv[2])
if not source:
    sys.exit("no item in " + sys.argv[1])
if sorted(source) != sorted(target):
    sys.exit("codes differ: %s / %s" % (sorted(source), sorted(target)))
for code, row in sorted(source.items()):
    got = target[code]
    for f in CARRIED + DERIVED:
        if not same(row[f], got[f]):
            sys.exit("%s %s: %r / %r" % (code, f, row[f], got[f]))
    if not same(got["PVINA"], 0):
        sys.exit("%s PVINA: %r, not 0" % (code, got["PVINA"]))
    print("%s equal" % code)
print("%d items equal" % len(source))
