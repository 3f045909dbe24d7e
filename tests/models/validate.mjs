// Runs the Khronos glTF validator over every model in a folder and prints its report for each:
// the counts of errors, warnings, infos and hints, then every message it gave. Any error or
// warning fails. Without the validator's npm module (scripts/web installs it) the run is
// skipped with one line.
//   node validate.mjs --modules NODE_MODULES_DIR MODELS_DIR
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const args = process.argv.slice(2);
const at = args.indexOf('--modules');
const modules = at >= 0 ? args[at + 1] : '';
const dir = args.filter((a, i) => a !== '--modules' && i !== at + 1)[0];
const require = createRequire(path.join(path.resolve(modules || '.'), 'index.js'));
let validator;
try {
  validator = require('gltf-validator');
} catch {
  console.log(`skipped: no gltf-validator under ${modules || '(no --modules)'} (bash scripts/web installs it)`);
  process.exit(77);
}
const files = fs.readdirSync(dir).filter((f) => /\.(glb|gltf)$/i.test(f)).sort();
if (files.length === 0) {
  console.log(`${dir}: no models`);
  process.exit(1);
}
let failed = 0;
for (const f of files) {
  const full = path.join(dir, f);
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(full)), {
    uri: f,
    externalResourceFunction: (uri) => Promise.resolve(new Uint8Array(fs.readFileSync(path.join(dir, decodeURIComponent(uri))))),
  });
  const i = report.issues;
  console.log(`${f}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos, ${i.numHints} hints ` +
              `(${report.validatorVersion}; ${report.info ? `${report.info.animationCount} animations, ${report.info.totalVertexCount} vertices` : ''})`);
  for (const m of i.messages) console.log(`  ${m.severity === 0 ? 'error' : m.severity === 1 ? 'warning' : 'note'} ${m.code} at ${m.pointer || '/'}: ${m.message}`);
  if (i.numErrors || i.numWarnings) failed++;
}
console.log(`${files.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
