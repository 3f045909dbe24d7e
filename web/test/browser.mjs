// The web build in a real browser: headless Chromium at a phone's size with a touch screen.
//   node web/test/browser.mjs --web build/web --modules build/web-deps/node_modules \
//        --desktop build/release/app/hideseek --out DIR
// One page taps START and the right card at every stage and must reach the success page; on
// the way its GL context is lost and given back, and its tab is hidden and shown. Another taps
// a wrong card and must reach the failure page. A third starts the bot from the page's address
// and must tell the desktop's play-by-play for the same seed; a last one has a bad option in
// its address and must show the game's one line. No page may log an error; the result pages
// are held loosely against committed references (HS_UPDATE_REFERENCES=1 rewrites them).
// Exits 77 (skipped) when the web build or the browser is not there.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const opt = {};
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const chromiumPath = '/usr/bin/chromium';
const W = 540, H = 960;
const FRAME = 1 / 60;
// Mean absolute difference per channel (0..255) at an eighth of the size. Runs differ by up to
// about 8 (the camera's last moves depend on the frame pace); the two result pages by 30.
const REFERENCE_TOLERANCE = 12;
const refs = path.join(here, 'references');
const outDir = opt.out || fs.mkdtempSync('/tmp/hs-web-test-');
for (const d of [outDir, process.env.TMPDIR, process.env.HOME]) if (d) fs.mkdirSync(d, { recursive: true });

function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}
if (!opt.web || !fs.existsSync(path.join(opt.web, 'index.html'))) skip(`no web build in ${opt.web} (bash scripts/web makes it)`);
if (!fs.existsSync(chromiumPath)) skip(`no browser at ${chromiumPath}`);
const require = createRequire(path.join(path.resolve(opt.modules || ''), 'x.js'));
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch {
  skip(`no playwright-core under ${opt.modules}`);
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

const server = await serve(opt.web, '127.0.0.1', 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  // Software GL: there is no GPU here, and Chromium refuses WebGL on SwiftShader unless told.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});

async function openGame(query = '') {
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  await page.goto(base + query);
  return { context, page, log };
}

function noErrors(log) {
  check(log.errors.length === 0, `no error in the console${log.errors.length ? ': ' + log.errors.join(' | ') : ''}`);
}

const probe = (page) => page.evaluate(() => (globalThis.Module && Module.probe ? Module.probe() : { phase: 'loading' }));

async function waitFor(page, test, what, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const p = await probe(page);
    if (test(p)) return p;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(p)})`);
    await page.waitForTimeout(100);
  }
}

// A finger on the canvas at a place given as fractions of it.
async function tap(page, at) {
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + at.x * box.width, box.y + at.y * box.height);
}

// Mean absolute difference per channel between a screenshot and its reference, computed in the
// page by drawing both; -1 without a reference.
// `boxes` limits the comparison to parts of the picture: [top, bottom, left, right], each a
// fraction of its height or width.
async function compareWithReference(page, name, png, boxes = [[0, 1, 0, 1]]) {
  const ref = path.join(refs, `${name}.png`);
  if (process.env.HS_UPDATE_REFERENCES) {
    fs.writeFileSync(ref, png);
    return 0;
  }
  if (!fs.existsSync(ref)) return -1;
  const diff = await page.evaluate(async ([a, b, bands]) => {
    const load = async (b64) => createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const [x, y] = await Promise.all([load(a), load(b)]);
    if (x.width !== y.width || x.height !== y.height) return 255;
    // At an eighth of the size: a character a few pixels further on its way matters little,
    // a picture that changed as a whole (a lost light, a broken material) still shows.
    const pixels = (img) => {
      const w = Math.ceil(img.width / 8), h = Math.ceil(img.height / 8);
      const c = new OffscreenCanvas(w, h).getContext('2d');
      c.imageSmoothingQuality = 'high';
      c.drawImage(img, 0, 0, w, h);
      return c.getImageData(0, 0, w, h).data;
    };
    const p = pixels(x), q = pixels(y);
    const w = Math.ceil(x.width / 8), h = Math.ceil(x.height / 8);
    let sum = 0, n = 0;
    for (const [top, bottom, left, right] of bands)
      for (let r = Math.floor(top * h); r < Math.min(h, Math.ceil(bottom * h)); ++r)
        for (let c = Math.floor(left * w); c < Math.min(w, Math.ceil(right * w)); ++c)
          for (let k = 0; k < 3; ++k) {
            const i = (r * w + c) * 4 + k;
            sum += Math.abs(p[i] - q[i]);
            ++n;
          }
    return n ? sum / n : 0;
  }, [png.toString('base64'), fs.readFileSync(ref).toString('base64'), boxes]);
  if (diff > REFERENCE_TOLERANCE) console.log(`actual image: ${path.join(outDir, `${name}.png`)}`);
  return diff;
}

async function resultShot(page, name, boxes) {
  // The page is shown after a beat (1.2 to 1.6 s) and fades in over a third of a second; its
  // state well after that, with room for a slow machine, is what is compared.
  await page.waitForTimeout(4500);
  const png = await page.screenshot();
  fs.writeFileSync(path.join(outDir, `${name}.png`), png);
  const diff = await compareWithReference(page, name, png, boxes);
  if (diff < 0) console.log(`no reference ${name}.png (HS_UPDATE_REFERENCES=1 writes it)`);
  else check(diff <= REFERENCE_TOLERANCE, `the ${name} page looks like its reference (mean difference ${diff.toFixed(2)})`);
}

// Plays to the end, tapping the chosen card at each stage; returns the phase it ended on.
// The first hide phase is kept as a picture in the output folder (the README shows it).
async function playByTouch(page, choose, onStage = async () => {}, firstHideShot = '') {
  for (let stage = 1; ; ++stage) {
    const p = await waitFor(page, (q) => q.phase === 'hide' || q.phase === 'success' || q.phase === 'failure', `stage ${stage}`, 90);
    if (p.phase !== 'hide') return p.phase;
    await page.waitForTimeout(600);
    if (stage === 1 && firstHideShot) await page.screenshot({ path: path.join(outDir, firstHideShot) });
    const card = choose(p.cards);
    await tap(page, card);
    const after = await waitFor(page, (q) => q.phase !== 'hide', `the hide phase of stage ${stage} to end`, 30);
    // A touch is one tap: a second one (say, from the mouse events a browser makes up for a
    // touch) would have made this a double click on the card.
    if (stage === 1) check(after.clicks === 1, `a touch on a card is one tap (click count ${after.clicks})`);
    await onStage(stage);
  }
}

async function gameTime(page) {
  return page.evaluate(() => Module.probe().time);
}

// --- the right cards, with a lost context and a hidden tab on the way -----------------------
async function rightCards() {
  const { context, page, log } = await openGame();
  const start = await waitFor(page, (p) => p.phase === 'start' && p.start, 'the start screen', 60);
  const box = await page.locator('#canvas').boundingBox();
  check(box.width === W && box.height === H, `the canvas fills the portrait screen (${box.width}×${box.height})`);
  const bar = await page.evaluate(() => ({
    gone: getComputedStyle(document.getElementById('loading')).display === 'none',
    fill: document.getElementById('fill').style.width,
  }));
  check(bar.gone && parseFloat(bar.fill) === 100, `the loading bar filled with the data and is gone once the game runs (${bar.fill})`);
  await tap(page, start.start);
  await waitFor(page, (p) => p.phase !== 'start', 'the level to start after the tap on START', 10);
  const audio = await page.evaluate(() => globalThis.AL && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none');
  check(audio === 'running', `sound plays after the first tap (audio context ${audio})`);

  const phase = await playByTouch(page, (cards) => cards.find((c) => c.right), async (stage) => {
    if (stage === 1) {
      const lost = await page.evaluate(() => new Promise((done) => {
        const canvas = document.getElementById('canvas');
        const ext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
        canvas.addEventListener('webglcontextrestored', () => done(true), { once: true });
        ext.loseContext();
        setTimeout(() => ext.restoreContext(), 300);
      }));
      const rebuilt = () => log.lines.some((l) => l.includes('renderer is rebuilt'));
      for (let i = 0; i < 30 && !rebuilt(); ++i) await page.waitForTimeout(100);
      check(lost && rebuilt(), 'a lost GL context is restored and the renderer rebuilt');
    }
    if (stage === 2) {
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      await page.waitForTimeout(200);
      const before = await gameTime(page);
      await page.waitForTimeout(1000);
      const after = await gameTime(page);
      await setHidden(false);
      await page.waitForTimeout(500);
      const resumed = await gameTime(page);
      check(after - before < 0.05 && resumed > after, `the game stands still while the tab is hidden (${(after - before).toFixed(3)} s in 1 s) and goes on after`);
    }
  }, 'hide-phase.png');
  check(phase === 'success', `tapping the right card each stage reaches the success page (${phase})`);
  // The car is still driving off under the success page, wherever the page's timing caught
  // it: the banner and the button are compared, not the road between them.
  await resultShot(page, 'success', [[0.07, 0.17, 0.13, 0.87], [0.88, 0.95, 0.28, 0.72]]);
  noErrors(log);
  await context.close();
}

// --- a wrong card -----------------------------------------------------------------------------
async function wrongCard() {
  const { context, page, log } = await openGame();
  const start = await waitFor(page, (p) => p.phase === 'start' && p.start, 'the start screen', 60);
  await tap(page, start.start);
  await waitFor(page, (p) => p.phase !== 'start', 'the level to start after the tap on START', 10);
  // Frame time while the runner runs, with this page alone in the browser: the game's own
  // work per frame, and the pace of the browser's frames.
  const frames = await page.evaluate(() => new Promise((done) => {
    const spans = [], gaps = [];
    let t0 = 0, last = 0;
    Module.preMainLoop = () => { t0 = performance.now(); if (last) gaps.push(t0 - last); last = t0; };
    Module.postMainLoop = () => { spans.push(performance.now() - t0); };
    setTimeout(() => {
      Module.preMainLoop = Module.postMainLoop = undefined;
      const mean = (a) => a.reduce((s, x) => s + x, 0) / Math.max(1, a.length);
      done({ work: mean(spans), interval: mean(gaps), count: spans.length });
    }, 3000);
  }));
  console.log(`frame time at ${W}×${H}: ${frames.work.toFixed(2)} ms of game work per frame, ` +
              `${frames.interval.toFixed(2)} ms between frames (${frames.count} frames)`);

  const phase = await playByTouch(page, (cards) => cards.find((c) => !c.right));
  check(phase === 'failure', `tapping a wrong card reaches the failure page (${phase})`);
  await resultShot(page, 'failure');
  noErrors(log);
  await context.close();
}

// --- the bot from the page's address against the desktop's -----------------------------------
async function botFromAddress() {
  const seed = 3;
  const parse = (lines) => lines.map((l) => /^\[\s*([\d.]+)s\] (.*)$/.exec(l)).filter(Boolean).map((m) => ({ t: Number(m[1]), what: m[2] }));
  const desktop = parse(execFileSync(opt.desktop, ['--headless', '--autoplay', 'right', '--seed', String(seed)],
    { encoding: 'utf8', env: { ...process.env, XDG_STATE_HOME: outDir } }).split('\n'));
  const { context, page, log } = await openGame(`?autoplay=right&seed=${seed}`);
  const until = Date.now() + 180 * 1000;
  while (!log.lines.some((l) => l.includes('] outcome: ')) && Date.now() < until) await page.waitForTimeout(250);
  const web = parse(log.lines);
  fs.writeFileSync(path.join(outDir, 'bot-web.txt'), log.lines.join('\n') + '\n');
  const same = web.length === desktop.length && web.every((e, i) => e.what === desktop[i].what);
  check(same, `the bot's play-by-play in the page tells the desktop's (${web.length} lines, desktop ${desktop.length})`);
  const worst = Math.max(0, ...web.map((e, i) => (desktop[i] ? Math.abs(e.t - desktop[i].t) : Infinity)));
  check(same && worst <= 2 * FRAME + 0.005, `its times are within two frames of the desktop's (worst ${(worst * 1000).toFixed(0)} ms)`);
  if (!same || worst > 2 * FRAME + 0.005)
    for (let i = 0; i < Math.max(web.length, desktop.length); ++i)
      console.log(`  web ${web[i] ? `[${web[i].t.toFixed(2)}] ${web[i].what}` : '-'}\n  dsk ${desktop[i] ? `[${desktop[i].t.toFixed(2)}] ${desktop[i].what}` : '-'}`);
  noErrors(log);
  await context.close();
}

// --- a bad option in the address ----------------------------------------------------------
async function badAddress() {
  const { context, page } = await openGame('?autoplay=sideways');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('hideseek: '), null, { timeout: 60000 });
  const line = await page.evaluate(() => ({
    text: document.getElementById('status').textContent,
    shown: getComputedStyle(document.getElementById('loading')).display !== 'none',
  }));
  check(line.shown && line.text.includes('--autoplay'), `a bad option in the address shows the game's one line (${line.text})`);
  await context.close();
}

// The bot's page runs beside the first, which spends most of its time waiting for the level.
const started = Date.now();
await Promise.all([rightCards(), opt.desktop ? botFromAddress() : null]);
await wrongCard();
await badAddress();
console.log(`browser runs took ${((Date.now() - started) / 1000).toFixed(0)} s`);
await browser.close();
server.close();
const passed = failures.length === 0;
console.log(passed ? 'browser test passed' : `browser test failed: ${failures.length} check(s)`);
process.exit(passed ? 0 : 1);
