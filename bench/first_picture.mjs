// The peer of the viewer's first picture: read a CSV tree (id,parent,name),
// parse it, build the hierarchy with d3-hierarchy's stratify() and lay it
// out with tree(). Prints one JSON line with the times in milliseconds.
// Usage: node first_picture.mjs FILE [NODE_MODULES_DIR]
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
// The names hold no commas here: a split per line is the whole parser.
const lines = text.split('\n');
const rows = [];
for (let i = 1; i < lines.length; ++i) {
  if (lines[i] === '') continue;
  const [id, parent, name] = lines[i].split(',');
  rows.push({ id, parent, name });
}
const parsed = process.hrtime.bigint();
const root = d3.stratify().id((d) => d.id).parentId((d) => d.parent || null)(rows);
const stratified = process.hrtime.bigint();
// Same spacing as the viewer: unit nodes 1.5 apart, levels 2.5 apart.
d3.tree().nodeSize([1.5, 2.5])(root);
const done = process.hrtime.bigint();

const ms = (a, b) => Number(b - a) / 1e6;
console.log(JSON.stringify({
  nodes: rows.length,
  read_ms: ms(start, read),
  parse_ms: ms(read, parsed),
  stratify_ms: ms(parsed, stratified),
  tree_ms: ms(stratified, done),
  total_ms: ms(start, done),
}));
