// The baseline of the layout benchmark: d3-hierarchy's tidy tree() on a
// tree given as a parent table (little-endian uint32 per node, 0xFFFFFFFF
// for the root). The hierarchy is built outside the timing; only tree()
// is timed. Prints one JSON line with the times in milliseconds.
// Usage: node d3tree.mjs FILE [NODE_MODULES_DIR]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [file, modules] = process.argv.slice(2);
const d3 = await import(
  modules ? pathToFileURL(join(modules, 'd3-hierarchy', 'dist', 'd3-hierarchy.mjs')).href
          : 'd3-hierarchy');

const bytes = readFileSync(file);
const parents = new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
const data = new Array(parents.length);
for (let i = 0; i < parents.length; ++i) data[i] = { id: i, children: [] };
let rootData = null;
for (let i = 0; i < parents.length; ++i) {
  if (parents[i] === 0xFFFFFFFF) rootData = data[i];
  else data[parents[i]].children.push(data[i]);
}
const root = d3.hierarchy(rootData, (d) => (d.children.length ? d.children : null));

const start = process.hrtime.bigint();
// Same spacing as ours: unit nodes 1.5 apart, levels 2.5 apart; d3's
// separation is 1 for siblings and 2 for cousins in units of nodeSize.
d3.tree().nodeSize([1.5, 2.5])(root);
const done = process.hrtime.bigint();

console.log(JSON.stringify({ nodes: parents.length, tree_ms: Number(done - start) / 1e6 }));
