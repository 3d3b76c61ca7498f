#!/usr/bin/python3
"""The comparison job done with pandas + openpyxl, as a user would script it.

    pandas_job.py FILE1 FILE2 OUT.xlsx

Reads the first sheet of both workbooks, normalises the first column (trim,
lower case; a blank cell counts as the empty text), keeps the rows of file 1
whose key occurs in file 2, appends the key column and writes the rows with
XlsxWriter when it is installed (openpyxl otherwise). Prints "rows N" and the
wall time of each step on stderr.
"""
import sys
import time

import pandas as pd


def keys(frame):
    return frame.iloc[:, 0].fillna("").astype(str).str.strip().str.lower()


def main():
    file1, file2, out = sys.argv[1:4]
    t0 = time.perf_counter()
    df1 = pd.read_excel(file1, sheet_name=0, engine="openpyxl")
    t1 = time.perf_counter()
    df2 = pd.read_excel(file2, sheet_name=0, engine="openpyxl")
    t2 = time.perf_counter()
    k1, k2 = keys(df1), keys(df2)
    result = df1[k1.isin(set(k2))].copy()
    result["brelvo_processed_key"] = k1[result.index]
    t3 = time.perf_counter()
    try:
        import xlsxwriter  # noqa: F401
        engine = "xlsxwriter"
    except ImportError:
        engine = "openpyxl"
    result.to_excel(out, index=False, engine=engine)
    t4 = time.perf_counter()
    print(f"rows {len(result)}")
    print(f"pandas {pd.__version__} read1 {t1 - t0:.2f} read2 {t2 - t1:.2f} "
          f"compare {t3 - t2:.2f} write({engine}) {t4 - t3:.2f}", file=sys.stderr)


if __name__ == "__main__":
    main()
