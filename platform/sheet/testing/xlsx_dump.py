#!/usr/bin/env python3
# Test support: a workbook read back with python3-openpyxl, as one JSON
# object on standard output:
#   cells: {"A1": {value, type ("s" text, "n" number, "d" date), format,
#          bold, fill (RGB of a solid fill or null), top (top border style
#          or null), halign, valign, wrap}}
#   merged: ["A1:C1", ...]; heights: {"1": points}; widths: {"A": chars};
#   selected: the active cell; sheets: the worksheet titles.
# Usage: xlsx_dump.py FILE
import json
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        value = c.value
        if hasattr(value, "isoformat"):
            value = value.date().isoformat() if hasattr(value, "date") else value.isoformat()
        fill = None
        if c.fill is not None and c.fill.fill_type == "solid":
            fill = c.fill.fgColor.rgb
        cells[c.coordinate] = {
            "value": value, "type": c.data_type, "format": c.number_format,
            "bold": bool(c.font and c.font.b), "fill": fill,
            "top": c.border.top.style if c.border and c.border.top else None,
            "halign": c.alignment.horizontal, "valign": c.alignment.vertical,
            "wrap": bool(c.alignment.wrap_text)}
print(json.dumps({
    "cells": cells,
    "merged": sorted(str(r) for r in ws.merged_cells.ranges),
    "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height},
    "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.width},
    "selected": ws.sheet_view.selection[0].activeCell if ws.sheet_view.selection else None,
    "sheets": wb.sheetnames}))
