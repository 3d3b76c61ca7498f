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

from pandas_reading import keys, print_times, read_pair


def main():
    file1, file2, out = sys.argv[1:4]
    df1, df2, read1, read2 = read_pair(file1, file2)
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
    print_times(read1, read2, t3 - t2, engine, t4 - t3)


if __name__ == "__main__":
    main()
