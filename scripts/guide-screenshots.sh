#!/usr/bin/env bash
# Follows the README's worked example in the real window (under Xvfb), writes
# the guide's screenshots to docs/ and checks every workbook the example
# produces against what the guide says (row counts, columns, keys, _merge).
# Run it after changing the window or the guide; look at the PNGs before
# committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j2 --target brelvo_guide_screenshots
# A short fixed folder, since its paths show in the screenshots.
work=/tmp/brelvo-guida
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out" "$work/png" docs
cp examples/*.xlsx "$work/"
# The window fills the screen, so a screenshot of the screen is the window;
# the height shows every section without scrolling.
xvfb-run -a -s "-screen 0 1024x1540x24" ./build/brelvo_guide_screenshots "$work" "$work/out" "$work/png"

/usr/bin/python3 - "$work/out" <<'PY'
import sys
import openpyxl

out = sys.argv[1]
f1 = ["Codice", "Descrizione", "Prezzo", "brelvo_processed_key"]
f2 = ["Codice", "Descrizione", "Prezzo", "Giacenza", "brelvo_processed_key"]
join = ["brelvo_processed_key", "Codice_file1", "Codice_file2", "Descrizione_file1",
        "Descrizione_file2", "Prezzo_file1", "Prezzo_file2", "Giacenza", "_merge"]
suppliers = ["brelvo_processed_key", "Fornitore_file1", "Fornitore_file2", "Codice_file1", "Codice_file2",
             "Prezzo_file1", "Prezzo_file2", "_merge"]
common = ["it-0101", "it-0102", "it-0103", "it-0104", "it-0210", "it-0321", "it-0450", "it-0451"]
only2 = ["it-0320", "it-0600", "it-0601", "it-0602", "it-0700"]
expected = {
    "codici_comuni.xlsx": (f1, common, None),
    "codici_mancanti.xlsx": (f1, ["it-0105", "it-0211", "it 0320", "it-0500"], None),
    "mancanti_dal_fornitore.xlsx": (f2, only2, None),
    "join_comuni.xlsx": (join, common, ["both"] * 8),
    "join_differenze.xlsx": (join, ["it-0105", "it-0211", "it 0320", "it-0500"] + only2,
                             ["left_only"] * 4 + ["right_only"] * 5),
    "tutti_gli_articoli.xlsx": (join, ["it-0101", "it-0102", "it-0103", "it-0104", "it-0105", "it-0210",
                                       "it-0211", "it 0320", "it-0321", "it-0450", "it-0451", "it-0500"],
                                ["both"] * 4 + ["left_only", "both", "left_only", "left_only"] + ["both"] * 3
                                + ["left_only"]),
    "solo_cifre.xlsx": (f1, ["0101", "0102", "0103", "0104", "0210", "0320", "0321", "0450", "0451"], None),
    "solo_cifre_mancanti.xlsx": (f1, ["0105", "0211", "0500"], None),
    "join_fornitori.xlsx": (suppliers, ["rossi | vt-100", "bianchi | vt-100", "rossi | dd-200", "bianchi | rn-300"],
                            ["both"] * 4),
    "join_fornitori_differenze.xlsx": (suppliers, ["verdi | vt-100", "verdi | dd-200"], ["left_only", "right_only"]),
}
failed = False
for name, (labels, keys, merges) in expected.items():
    rows = list(openpyxl.load_workbook(f"{out}/{name}").active.iter_rows(values_only=True))
    got_labels = list(rows[0])
    key_at = got_labels.index("brelvo_processed_key") if "brelvo_processed_key" in got_labels else None
    got_keys = [r[key_at] for r in rows[1:]] if key_at is not None else None
    got_merges = [r[-1] for r in rows[1:]] if merges else None
    ok = got_labels == labels and got_keys == keys and got_merges == merges
    failed |= not ok
    print(f"{'ok ' if ok else 'BAD'} {name}: {len(rows) - 1} righe, colonne {got_labels}")
    if not ok:
        print(f"    chiavi {got_keys}\n    attese {keys}\n    _merge {got_merges}")
# The change report: its five sheets, and the changed keys with their columns.
book = openpyxl.load_workbook(f"{out}/report_differenze.xlsx")
sheets = ["Riepilogo", "Modificati", "Solo nel File 1", "Solo nel File 2", "Chiavi ripetute"]
changed = [(r[0], r[-1]) for r in book["Modificati"].iter_rows(min_row=2, values_only=True)]
want = [(k, "Descrizione, Prezzo" if k in ("it-0102", "it-0450") else "Descrizione") for k in common]
counts = [book[s].max_row - 1 for s in sheets[2:]]
ok = book.sheetnames == sheets and changed == want and counts == [4, 5, 0]
failed |= not ok
print(f"{'ok ' if ok else 'BAD'} report_differenze.xlsx: fogli {book.sheetnames}, modificati {len(changed)}, "
      f"solo nel File 1 / 2, ripetute {counts}")
sys.exit(1 if failed else 0)
PY

# The report's "Modificati" sheet as LibreOffice lays it out: a copy of the
# report holding that sheet alone (landscape, one page wide, grid and
# headings shown) printed by LibreOffice to PDF, its page turned into a PNG
# (LibreOffice's headless build has no window to photograph).
if command -v soffice >/dev/null && command -v pdftoppm >/dev/null; then
  /usr/bin/python3 - "$work/out/report_differenze.xlsx" "$work/Modificati.xlsx" <<'PY'
import sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for name in book.sheetnames:
    if name != "Modificati":
        del book[name]
ws = book["Modificati"]
ws.page_setup.orientation = "landscape"
ws.sheet_properties.pageSetUpPr.fitToPage = True
ws.page_setup.fitToWidth = 1
ws.page_setup.fitToHeight = 0
ws.print_options.gridLines = True
ws.print_options.headings = True
book.save(sys.argv[2])
PY
  soffice -env:UserInstallation="file://$work/lo-profile" --headless --convert-to pdf --outdir "$work" \
    "$work/Modificati.xlsx" > /dev/null
  pdftoppm -png -r 150 -f 1 -l 1 -singlefile "$work/Modificati.pdf" "$work/modificati"
  convert "$work/modificati.png" -trim -bordercolor white -border 24 "$work/png/guida_report.png"
else
  echo "note: soffice or pdftoppm (poppler-utils) is missing; docs/guida_report.png not made"
fi
cp "$work"/png/*.png docs/
echo "Screenshots written to docs/: $(cd "$work/png" && echo *.png)"
