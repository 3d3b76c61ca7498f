// The CSV job's peer: DuckDB (from npm, @duckdb/node-api) does the job the
// program does on the two delimited texts (every value read as text; keys
// trimmed of white space, the space, tab and no-break space the generator
// puts around codes, and lower-cased; the rows of file 1 whose key occurs
// among file 2's keys, with the key appended as a column) and writes the
// result as a delimited text, on THREADS threads (default 8). Prints
// "rows N".
//
//   node duckdb_csv_job.js FILE1.csv FILE2.csv OUT.csv [THREADS]
'use strict';
const { DuckDBInstance } = require('@duckdb/node-api');

const quoted = (text) => "'" + String(text).replace(/'/g, "''") + "'";

async function main() {
  const [file1, file2, out, threads = '8'] = process.argv.slice(2);
  if (!out) {
    console.error('usage: node duckdb_csv_job.js FILE1.csv FILE2.csv OUT.csv [THREADS]');
    process.exit(2);
  }
  const instance = await DuckDBInstance.create(':memory:', { threads: String(threads) });
  const con = await instance.connect();
  const read = (f) => `read_csv(${quoted(f)}, delim=';', header=true, all_varchar=true, quote='"', escape='"')`;
  const key = `lower(trim("Codice", ' ' || chr(9) || chr(160)))`;
  const result = await con.runAndReadAll(
    `COPY (SELECT *, ${key} AS brelvo_processed_key FROM ${read(file1)}
           WHERE ${key} IN (SELECT ${key} FROM ${read(file2)}))
     TO ${quoted(out)} (HEADER, DELIMITER ';')`);
  console.log('rows ' + String(result.getRows()[0][0]));
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
