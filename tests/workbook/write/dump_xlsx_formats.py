#!/usr/bin/env python3
"""Dumps the number format of every non-empty cell of the first worksheet
of an .xlsx, read by openpyxl, one line per cell: row, column (0-based),
the cell's value as repr, and its number format code, tab separated; then
one line per filled cell: "fill", row, column, the fill's RGB. Exits 3
when openpyxl is missing."""
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(3)

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[int(sys.argv[2]) if len(sys.argv) > 2 else 0]
out = []
for r, row in enumerate(ws.iter_rows()):
    for c, cell in enumerate(row):
        if cell.value is not None:
            out.append(f"{r}\t{c}\t{cell.value!r}\t{cell.number_format}")
        if cell.fill is not None and cell.fill.fill_type == "solid":
            out.append(f"fill\t{r}\t{c}\t{cell.fill.fgColor.rgb}")
print("\n".join(out))
