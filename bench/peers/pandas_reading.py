"""What the pandas peers share: the first sheet of both workbooks read as a
user's script reads them (pandas + openpyxl), the key of each row (the first
column, trimmed and in lower case; a blank cell counts as the empty text), and
the line of step times printed on stderr.
"""
import sys
import time

import pandas as pd


def keys(frame):
    return frame.iloc[:, 0].fillna("").astype(str).str.strip().str.lower()


def read_pair(file1, file2):
    """The first sheets of `file1` and `file2`, and the wall time of each read."""
    t0 = time.perf_counter()
    df1 = pd.read_excel(file1, sheet_name=0, engine="openpyxl")
    t1 = time.perf_counter()
    df2 = pd.read_excel(file2, sheet_name=0, engine="openpyxl")
    t2 = time.perf_counter()
    return df1, df2, t1 - t0, t2 - t1


def print_times(read1, read2, compare, engine, write):
    print(f"pandas {pd.__version__} read1 {read1:.2f} read2 {read2:.2f} "
          f"compare {compare:.2f} write({engine}) {write:.2f}", file=sys.stderr)
