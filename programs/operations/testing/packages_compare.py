#!/usr/bin/env python3
# Test support: the tables of two databases read with python3-dbf, the
# source packages were exported from and the database that imported them.
# For each table named (default: all of TABLES), every live record of the
# source must be in the target once under the same key, and the target must
# hold no other; each pair equal in every field the package carries or the
# import derives. Fields the import sets to a fixed value are checked in the
# target alone. Prints one line per record and "N <table> records equal";
# exits 1 at the first difference.
# Usage: packages_compare.py SOURCE_DIR TARGET_DIR [table ...]
import os
import sys

import dbf

# table: (file, key fields, carried by the package, derived by the import,
#         fixed in the target, records taken)
TABLES = {
    "nomm": (
        "NOMM.DBF",
        ["COD"],
        ["COD", "DENUM", "GRUPA", "UM", "PVIN", "TVAPOZ", "ACZPOZ", "VAMAPOZ", "VAMA"],
        ["TVA", "ACZ"],
        {"PVINA": 0},
        None,
    ),
    "tran": (
        "TRAN.DBF",
        ["NRTRAN"],
        ["NRJUR", "NRTRAN", "DATAINT", "TIPDCM", "NRDOC", "MODEL", "DATADOC", "FDSCAD",
         "TIPFURN", "FURNIZOR", "NRCMD", "VAL", "TVA"],
        [],
        {},
        None,
    ),
    "lotm": (
        "LOTM.DBF",
        ["NRTRAN", "CODMAT", "GEST"],
        ["GEST", "CODMAT", "STOCI", "PACH", "PLIV", "PVIN"],
        ["NRTRAN", "GRUPA", "TIP", "TIPGEST", "CONT", "PINR"],
        {},
        None,
    ),
    "fac": (
        "FAC.DBF",
        ["TIP", "NRFAC"],
        ["NRJUR", "TIP", "NRFAC", "NRRS", "MODEL", "DATAFAC", "DSCAD", "TIPBENEF", "CODBENEF",
         "NRCMD", "MONEDA", "CURS", "VALINC", "TVAI"],
        [],
        {},
        None,
    ),
    "facr": (
        "FACR.DBF",
        ["TIP", "NRFAC", "NRTRAN", "CODMAT", "GEST"],
        ["GEST", "CODMAT", "DESCR", "CANT", "PULIV", "PUVIN", "PUDOL", "CENT"],
        ["TIP", "NRFAC", "GRUPA", "NRTRAN", "PUCONT", "PUINI", "TVAN", "ICM", "TVAPOZ", "ACC"],
        {},
        None,
    ),
    # The journals' opening balances are the databases' own, not carried.
    "inc": (
        "INC.DBF",
        ["NRJUR", "TIPDOC", "NRDOC"],
        ["NRJUR", "NRFILA", "DATA", "TIPDOC", "NRDOC", "MODEL", "DATADOC", "TIPFACT", "NRFAC",
         "OBS1FAC", "OBS2FAC", "TIPPART", "PARTENER", "OBSPART", "SUMA", "MONEDA", "SUMAVAL"],
        ["TIPIP"],
        {},
        lambda row: row["TIPIP"] != "S",
    ),
}


def records(path, key, taken):
    table = dbf.Table(path, codepage="cp437")
    table.open(dbf.READ_ONLY)
    out = {}
    try:
        for rec in table:
            if dbf.is_deleted(rec):
                continue
            row = {f.upper(): rec[f] for f in table.field_names}
            if taken and not taken(row):
                continue
            k = "/".join(str(row[f]).rstrip() for f in key)
            if k in out:
                sys.exit("%s twice in %s" % (k, path))
            out[k] = row
    finally:
        table.close()
    return out


def same(a, b):
    if isinstance(a, str) or isinstance(b, str):
        return (a or "").rstrip() == (b or "").rstrip()
    if isinstance(a, (int, float)) or isinstance(b, (int, float)):
        return abs((a or 0) - (b or 0)) < 1e-9
    return a == b


def compare(name, source_dir, target_dir):
    file, key, carried, derived, fixed, taken = TABLES[name]
    source = records(os.path.join(source_dir, file), key, taken)
    target = records(os.path.join(target_dir, file), key, taken)
    if not source:
        sys.exit("no %s record in %s" % (name, source_dir))
    if sorted(source) != sorted(target):
        sys.exit("%s keys differ: %s / %s" % (name, sorted(source), sorted(target)))
    for k, row in sorted(source.items()):
        got = target[k]
        for f in carried + derived:
            if not same(row[f], got[f]):
                sys.exit("%s %s %s: %r / %r" % (name, k, f, row[f], got[f]))
        for f, v in fixed.items():
            if not same(got[f], v):
                sys.exit("%s %s %s: %r, not %r" % (name, k, f, got[f], v))
        print("%s %s equal" % (name, k))
    print("%d %s records equal" % (len(source), name))


names = sys.argv[3:] or list(TABLES)
for n in names:
    if n not in TABLES:
        sys.exit("unknown table %s" % n)
for n in names:
    compare(n, sys.argv[1], sys.argv[2])
