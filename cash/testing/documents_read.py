#!/usr/bin/env python3
# Test support: the live records of tables read with python3-dbf, one line
# each: "FILE|FIELD=value|..." (text without its trailing blanks, numbers as
# python prints them, dates as yyyy-mm-dd, memo fields left out).
# Usage: documents_read.py DIR FILE [FILE ...]
import os
import sys

import dbf


def main():
    folder = sys.argv[1]
    for name in sys.argv[2:]:
        table = dbf.Table(os.path.join(folder, name), codepage="cp437")
        table.open(dbf.READ_ONLY)
        try:
            fields = [f for f in table.field_names
                      if table.field_info(f).field_type != dbf.FieldType.MEMO]
            for rec in table:
                if dbf.is_deleted(rec):
                    continue
                values = []
                for f in fields:
                    v = rec[f]
                    if isinstance(v, str):
                        v = v.rstrip()
                    elif v is None:
                        v = ""
                    elif hasattr(v, "isoformat"):
                        v = v.isoformat()
                    values.append("%s=%s" % (f.upper(), v))
                print("|".join([name] + values))
        finally:
            table.close()


main()
