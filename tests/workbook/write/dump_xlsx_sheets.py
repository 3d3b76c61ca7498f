#!/usr/bin/env python3
"""Prints each worksheet of an .xlsx as openpyxl loads it, one fact a line:
  sheet <name> selected=<0/1> freeze=<cell> filter=<range> bold=<header bold 1/0...>
  fill <cell> <RGB> <number format>   (each cell with a solid fill, blanks included)
then
  fills <number of fills in the styles part>
  warning <text>   (anything openpyxl warns about while loading)
Exits 3 when openpyxl is missing."""
import sys
import warnings

try:
    import openpyxl
except ImportError:
    sys.exit(3)

with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    selected = "1" if ws.sheet_view.tabSelected else "0"
    bold = "".join("1" if ws.cell(1, c).font.b else "0" for c in range(1, ws.max_column + 1))
    print(f"sheet {ws.title} selected={selected} freeze={ws.freeze_panes} filter={ws.auto_filter.ref} bold={bold}")
    for row in ws.iter_rows():
        for cell in row:
            if cell.fill is not None and cell.fill.fill_type == "solid":
                print("fill", cell.coordinate, cell.fill.fgColor.rgb[-6:], cell.number_format)
print("fills", len(wb._fills))
for w in caught:
    print("warning", w.message)
