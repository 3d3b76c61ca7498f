#!/usr/bin/python3
"""The change report done with pandas + XlsxWriter, as a user would script it.

    pandas_report.py FILE1 FILE2 OUT.xlsx

Reads the first sheet of both workbooks, normalises the first column (trim,
lower case; a blank cell counts as the empty text), joins the two tables on
it with merge(indicator=True), compares every column the two share cell by
cell for the keys each file holds once, and writes five sheets: the counts,
the changed keys with both values of each compared column side by side and
the names of the changed columns, the rows of each file alone, and the
repeated keys with their sheet rows. Prints "rows N" (the changed keys) and
the wall time of each step on stderr.
"""
import sys
import time

import pandas as pd

from pandas_reading import keys, print_times, read_pair


def repeated(k, file_num):
    counts = k.value_counts()
    many = counts[counts > 1]
    rows = pd.Series(range(2, len(k) + 2), index=k.index)[k.isin(many.index)]
    listed = rows.groupby(k[rows.index], sort=False).agg(lambda s: ", ".join(map(str, s)))
    return pd.DataFrame({"brelvo_processed_key": listed.index, "File": file_num,
                         "Occorrenze": counts[listed.index].values, "Righe": listed.values}), set(many.index)


def main():
    file1, file2, out = sys.argv[1:4]
    df1, df2, read1, read2 = read_pair(file1, file2)
    t2 = time.perf_counter()
    k1, k2 = keys(df1), keys(df2)
    key1, key2 = df1.columns[0], df2.columns[0]
    rep1, many1 = repeated(k1, 1)
    rep2, many2 = repeated(k2, 2)
    compared = [c for c in df1.columns if c in df2.columns and c not in (key1, key2)]

    left = df1.add_suffix(" (File 1)").assign(brelvo_processed_key=k1.values, _row1=range(len(df1)))
    right = df2.add_suffix(" (File 2)").assign(brelvo_processed_key=k2.values)
    joined = left.merge(right, on="brelvo_processed_key", how="outer", indicator=True)
    only1 = df1[~k1.isin(set(k2))].assign(brelvo_processed_key=k1[~k1.isin(set(k2))])
    only2 = df2[~k2.isin(set(k1))].assign(brelvo_processed_key=k2[~k2.isin(set(k1))])
    both = joined[joined["_merge"] == "both"]
    single = both[~both["brelvo_processed_key"].isin(many1 | many2)].sort_values("_row1")
    changed_cells = pd.DataFrame(index=single.index)
    for c in compared:
        a, b = single[c + " (File 1)"], single[c + " (File 2)"]
        changed_cells[c] = ~((a == b) | (a.isna() & b.isna()))
    changed_rows = changed_cells.any(axis=1)
    changed = single[changed_rows]
    names = changed_cells[changed_rows].dot(pd.Index([c + ", " for c in compared])).str[:-2]
    columns = ["brelvo_processed_key", f"{key1} (File 1)", f"{key2} (File 2)"]
    for c in compared:
        columns += [c + " (File 1)", c + " (File 2)"]
    modified = changed[columns].assign(**{"Colonne modificate": names.values})
    in_both = int(both["brelvo_processed_key"].nunique())
    summary = pd.DataFrame({"Voce": ["Righe File 1", "Righe File 2", "Chiavi in entrambi i file",
                                     "Chiavi invariate", "Chiavi modificate", "Righe solo nel File 1",
                                     "Righe solo nel File 2", "Chiavi ripetute nel File 1",
                                     "Chiavi ripetute nel File 2"] + [f"Modifiche in {c}" for c in compared],
                            "Valore": [len(df1), len(df2), in_both, len(single) - len(changed), len(changed),
                                       len(only1), len(only2), len(rep1), len(rep2)]
                            + [int(changed_cells[c].sum()) for c in compared]})
    t3 = time.perf_counter()
    with pd.ExcelWriter(out, engine="xlsxwriter") as w:
        summary.to_excel(w, sheet_name="Riepilogo", index=False)
        modified.to_excel(w, sheet_name="Modificati", index=False)
        only1.to_excel(w, sheet_name="Solo nel File 1", index=False)
        only2.to_excel(w, sheet_name="Solo nel File 2", index=False)
        pd.concat([rep1, rep2]).to_excel(w, sheet_name="Chiavi ripetute", index=False)
    t4 = time.perf_counter()
    print(f"rows {len(modified)}")
    print_times(read1, read2, t3 - t2, "xlsxwriter", t4 - t3)


if __name__ == "__main__":
    main()
