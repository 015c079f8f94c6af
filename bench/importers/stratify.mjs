// The baseline of the importer benchmark: read a JSON table, JSON.parse it
// and build the hierarchy with d3-hierarchy's stratify(). Prints one JSON
// line with the times in milliseconds.
// Usage: node stratify.mjs FILE [NODE_MODULES_DIR]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [file, modules] = process.argv.slice(2);
const d3 = await import(
  modules ? pathToFileURL(join(modules, 'd3-hierarchy', 'dist', 'd3-hierarchy.mjs')).href
          : 'd3-hierarchy');

const start = process.hrtime.bigint();
const text = readFileSync(file, 'utf8');
const read = process.hrtime.bigint();
const rows = JSON.parse(text);
const parsed = process.hrtime.bigint();
const root = d3.stratify().id((d) => d.id).parentId((d) => d.parent)(rows);
const done = process.hrtime.bigint();

const ms = (a, b) => Number(b - a) / 1e6;
console.log(JSON.stringify({
  nodes: rows.length,
  height: root.height,
  read_ms: ms(start, read),
  parse_ms: ms(read, parsed),
  stratify_ms: ms(parsed, done),
  total_ms: ms(start, done),
}));
