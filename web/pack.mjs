// The web build's packing steps, run by web/CMakeLists.txt:
//   node web/pack.mjs data SRC OUT LATE the data folder as the page downloads it: sounds in Ogg
//                                       Vorbis, the long sounds moved to LATE (fetched after
//                                       the first frame) with a note left in their place,
//                                       pictures on a palette, the font cut down to the
//                                       characters the data uses
//   node web/pack.mjs finish DIR WEB    the page and the service worker given the build's
//                                       version and file sizes, and a Brotli copy of each file
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import crypto from 'node:crypto';
import { execFileSync } from 'node:child_process';

const [, , step, ...args] = process.argv;

function walk(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else out.push(p);
  }
  return out;
}

// Sounds at least this long are fetched after the first frame.
const LATE_SECONDS = 1;

// A PCM WAV's channels, rate and frames, from its fmt and data chunks; null if it has none.
function wavHeader(d) {
  if (d.length < 12 || d.toString('latin1', 0, 4) !== 'RIFF' || d.toString('latin1', 8, 12) !== 'WAVE') return null;
  let channels = 0, frequency = 0, align = 0;
  for (let at = 12; at + 8 <= d.length;) {
    const id = d.toString('latin1', at, at + 4), size = d.readUInt32LE(at + 4);
    if (id === 'fmt ' && at + 24 <= d.length) {
      channels = d.readUInt16LE(at + 10);
      frequency = d.readUInt32LE(at + 12);
      align = d.readUInt16LE(at + 20);
    } else if (id === 'data' && align > 0) {
      return { channels, frequency, frames: Math.floor(Math.min(size, d.length - at - 8) / align) };
    }
    at += 8 + size + (size & 1);
  }
  return null;
}

function stageData(src, out, late) {
  fs.rmSync(out, { recursive: true, force: true });
  fs.cpSync(src, out, { recursive: true });
  const files = walk(out);
  // Sounds: Vorbis at a quality a phone's speaker does not tell from the original, a tenth of
  // the bytes. The clips name their files, so their references follow.
  // The long sounds (the loops, the car's engine, the level's end) are most of the sounds' bytes
  // and none of them is heard before the player's first tap: they travel after the first
  // frame, and each leaves a note of its header ("channels frequency frames") that the game
  // loads it from until it is there.
  fs.rmSync(late, { recursive: true, force: true });
  const renamed = new Map();
  for (const f of files.filter((x) => x.endsWith('.wav'))) {
    const ogg = f.slice(0, -4) + '.ogg';
    const header = wavHeader(fs.readFileSync(f));
    execFileSync('oggenc', ['-Q', '-q', '3', '-o', ogg, f]);
    fs.rmSync(f);
    const rel = path.relative(out, ogg);
    renamed.set(path.relative(out, f), rel);
    if (header && header.frames / header.frequency >= LATE_SECONDS) {
      const to = path.join(late, rel);
      fs.mkdirSync(path.dirname(to), { recursive: true });
      fs.renameSync(ogg, to);
      fs.writeFileSync(ogg + '.pending', `${header.channels} ${header.frequency} ${header.frames}\n`);
    }
  }
  const json = walk(out).filter((x) => x.endsWith('.json'));
  for (const f of json) {
    let text = fs.readFileSync(f, 'utf8');
    let changed = false;
    for (const [from, to] of renamed) {
      const quoted = JSON.stringify(from);
      if (text.includes(quoted)) {
        text = text.split(quoted).join(JSON.stringify(to));
        changed = true;
      }
    }
    if (changed) fs.writeFileSync(f, text);
  }
  // Pictures: a palette of at most 256 colours chosen per picture, which a phone's screen does
  // not tell from the original at a quarter of the bytes. A picture the palette cannot keep
  // close enough to (pngquant's exit 99) stays as it is.
  for (const f of walk(out).filter((x) => x.endsWith('.png'))) {
    try {
      execFileSync('pngquant', ['--quality=80-98', '--speed', '1', '--strip', '--force', '--output', f, f]);
    } catch (e) {
      if (e.status !== 99) throw e;
    }
  }
  // The font: every character of every string in the data, and the printable ASCII and
  // Latin-1 ranges besides (numbers, a name typed in).
  const chars = new Set();
  for (let c = 0x20; c < 0x7f; ++c) chars.add(c);
  for (let c = 0xa0; c <= 0xff; ++c) chars.add(c);
  const strings = (v) => {
    if (typeof v === 'string') for (const ch of v) chars.add(ch.codePointAt(0));
    else if (v && typeof v === 'object') for (const x of Object.values(v)) strings(x);
  };
  for (const f of json) {
    try {
      strings(JSON.parse(fs.readFileSync(f, 'utf8')));
    } catch {
      // A file that is not JSON is the loader's to report; its characters are not needed here.
    }
  }
  const unicodes = [...chars].sort((a, b) => a - b).map((c) => c.toString(16)).join(',');
  for (const font of walk(out).filter((x) => x.endsWith('.ttf'))) {
    const cut = font + '.cut';
    execFileSync('pyftsubset', [font, `--unicodes=${unicodes}`, `--output-file=${cut}`, '--layout-features=*', '--notdef-outline']);
    fs.renameSync(cut, font);
  }
}

function finish(dir, web) {
  const skip = new Set(['sw.js', 'index.html']);
  const files = walk(dir).map((f) => path.relative(dir, f))
    .filter((f) => !f.endsWith('.br') && !skip.has(f)).sort();
  const hash = crypto.createHash('sha256');
  const sizes = {};
  for (const f of files) {
    const body = fs.readFileSync(path.join(dir, f));
    sizes[f] = body.length;
    hash.update(f).update('\0').update(body);
  }
  const template = (name) => fs.readFileSync(path.join(web, name), 'utf8');
  const page = template('index.html');
  hash.update(page).update(template('sw.js'));
  const version = hash.digest('hex').slice(0, 16);
  const write = (name, text) => {
    const p = path.join(dir, name);
    if (!fs.existsSync(p) || fs.readFileSync(p, 'utf8') !== text) fs.writeFileSync(p, text);
  };
  write('index.html', page.replace('<!--build-->',
    `<script>globalThis.hsBuild = ${JSON.stringify({ version, sizes })};</script>`));
  const cached = ['./', 'index.html', ...files];
  write('sw.js', template('sw.js')
    .replace(/^const VERSION = .*$/m, `const VERSION = '${version}';`)
    .replace(/^const FILES = .*$/m, `const FILES = ${JSON.stringify(cached)};`));
  for (const f of [...files, 'index.html', 'sw.js']) {
    const p = path.join(dir, f);
    const br = p + '.br';
    if (/\.(png|ogg|br)$/.test(f)) continue;  // already compressed
    if (fs.existsSync(br) && fs.statSync(br).mtimeMs >= fs.statSync(p).mtimeMs) continue;
    const body = fs.readFileSync(p);
    fs.writeFileSync(br, zlib.brotliCompressSync(body, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length },
    }));
  }
  const bytes = (names, key) => names.reduce((s, f) => s + fs.statSync(path.join(dir, f + key)).size, 0);
  const sent = [...files.filter((f) => !/\.(png|svg|ogg)$/.test(f)), 'index.html'];
  const late = files.filter((f) => f.startsWith('late/'));
  console.log(`web: build ${version}: ${(bytes(sent, '') / 1e6).toFixed(2)} MB, ${(bytes(sent, '.br') / 1e6).toFixed(2)} MB over the network` +
    `, then ${(bytes(late, '') / 1e6).toFixed(2)} MB of long sounds after the first frame`);
}

if (step === 'data') stageData(args[0], args[1], args[2]);
else if (step === 'finish') finish(args[0], args[1]);
else {
  console.error('usage: node web/pack.mjs data SRC OUT LATE | finish DIR WEB');
  process.exit(2);
}
