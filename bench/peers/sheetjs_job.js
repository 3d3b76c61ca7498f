#!/usr/bin/env node
// The comparison job done with SheetJS (npm "xlsx"), as a user would script it.
//
//   node sheetjs_job.js FILE1 FILE2 OUT.xlsx
//
// Reads the first sheet of both workbooks, normalises the first column (trim,
// lower case; a blank cell counts as the empty text), keeps the rows of file 1
// whose key occurs in file 2, appends the key column and writes the rows.
// Prints "rows N" and the wall time of each step on stderr.
'use strict';
const XLSX = require('xlsx');

function firstSheetRows(path) {
  const book = XLSX.readFile(path, { cellDates: true, dense: true });
  const sheet = book.Sheets[book.SheetNames[0]];
  return XLSX.utils.sheet_to_json(sheet, { header: 1, defval: null, raw: true });
}

function key(v) {
  return (v === null || v === undefined ? '' : String(v)).trim().toLowerCase();
}

const [file1, file2, out] = process.argv.slice(2);
const t0 = Date.now();
const rows1 = firstSheetRows(file1);
const t1 = Date.now();
const rows2 = firstSheetRows(file2);
const t2 = Date.now();
const keys2 = new Set();
for (let i = 1; i < rows2.length; i++) keys2.add(key(rows2[i][0]));
const result = [rows1[0].concat(['brelvo_processed_key'])];
for (let i = 1; i < rows1.length; i++) {
  const k = key(rows1[i][0]);
  if (keys2.has(k)) result.push(rows1[i].concat([k]));
}
const t3 = Date.now();
const book = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(result, { cellDates: true }), 'Risultato');
XLSX.writeFile(book, out);
const t4 = Date.now();
console.log(`rows ${result.length - 1}`);
console.error(`xlsx ${XLSX.version} read1 ${(t1 - t0) / 1000} read2 ${(t2 - t1) / 1000} ` +
  `compare ${(t3 - t2) / 1000} write ${(t4 - t3) / 1000}`);
