// The web build in a real browser: headless Chromium at a phone's size with a touch screen.
//   node web/test/browser.mjs --web build/web --modules build/web-deps/node_modules \
//        --desktop build/release/app/hideseek --out DIR
// One page taps START and the right card at every stage and must reach the success page; on
// the way its GL context is lost and given back, and its tab is hidden and shown; reloaded, it
// must start at the next level, and with its progress damaged at the first. Another taps a
// wrong card and must reach the failure page. The bot started from the page's address must
// tell the desktop's play-by-play for the same seed, on the first level and on one whose
// seeker turns a corner; a page with a bad option in its address must show the game's one line.
// As a phone app: a page opened once must reload and play with the server gone and take a new
// build when one is served, Chromium must find it installable, its sound must run after one
// tap where the browser asks for a gesture (and the tap must vibrate and ask for the whole
// screen), and on a Fast-3G link its first frame must come within the budget. No page may log
// an error; the result pages are held loosely against committed references
// (HS_UPDATE_REFERENCES=1 rewrites them). --only touch,wrong,turn,sound,offline,network runs
// some of the runs.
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
// Software GL: there is no GPU here, and Chromium refuses WebGL on SwiftShader unless told.
const browserArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
// Chromium's sandbox cannot start as root (CI runs so).
if (process.getuid && process.getuid() === 0) browserArgs.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: browserArgs });
const phone = { viewport: { width: W, height: H }, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };

function watch(page) {
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  return log;
}

async function openGame(query = '', { inBrowser = browser, at = base } = {}) {
  const context = await inBrowser.newContext(phone);
  const page = await context.newPage();
  const log = watch(page);
  await page.goto(at + query);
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

  // The win is kept in the page's storage: a reload starts the campaign at the level reached.
  const reload = async () => {
    await page.reload();
    return waitFor(page, (p) => p.phase === 'start' && p.start, 'the start screen after a reload', 60);
  };
  let again = await reload();
  check(again.level === 2, `a reload after winning level 1 starts at the level reached (level ${again.level})`);
  // Damaged progress gets one line and a fresh start, as the desktop's file does.
  await page.evaluate(() => new Promise((done) => {
    FS.writeFile('/player/hideseek/progress.json', '{"reached": "two"');
    FS.syncfs(false, done);
  }));
  const seen = log.lines.length;
  again = await reload();
  const lines = log.lines.slice(seen).filter((l) => l.includes('progress'));
  check(again.level === 1 && lines.length === 1,
    `damaged progress in the page's storage: one line and level ${again.level} (${lines.join(' | ')})`);
  // A store the runtime cannot read back (a record that is no file): the same, and the next
  // save is kept again.
  await page.evaluate(() => new Promise((done, failed) => {
    const open = indexedDB.open('/player');
    open.onerror = () => failed(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644, contents: 42 }, '/player/hideseek/progress.json');
      tx.oncomplete = () => (open.result.close(), done());
      tx.onerror = () => failed(tx.error);
    };
  }));
  const seenStore = log.lines.length;
  again = await reload();
  const storeLines = log.lines.slice(seenStore).filter((l) => l.includes('progress'));
  await page.evaluate(() => new Promise((done) => {
    FS.mkdirTree('/player/hideseek');
    FS.writeFile('/player/hideseek/progress.json', '{"reached": 2, "won": ["Level1"]}');
    FS.syncfs(false, done);
  }));
  const kept = await reload();
  check(again.level === 1 && storeLines.length === 1 && kept.level === 2,
    `an unreadable store: one line, level ${again.level}, and progress kept again after (level ${kept.level}; ${storeLines.join(' | ')})`);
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
async function botFromAddress(level = '') {
  const seed = 3;
  const parse = (lines) => lines.map((l) => /^\[\s*([\d.]+)s\] (.*)$/.exec(l)).filter(Boolean).map((m) => ({ t: Number(m[1]), what: m[2] }));
  const levelArgs = level ? ['--level', level] : [];
  const desktop = parse(execFileSync(opt.desktop, ['--headless', '--autoplay', 'right', '--seed', String(seed), ...levelArgs],
    { encoding: 'utf8', env: { ...process.env, XDG_STATE_HOME: outDir } }).split('\n'));
  const { context, page, log } = await openGame(`?autoplay=right&seed=${seed}${level ? `&level=${level}` : ''}`);
  const until = Date.now() + 180 * 1000;
  while (!log.lines.some((l) => l.includes('] outcome: ')) && Date.now() < until) await page.waitForTimeout(250);
  const web = parse(log.lines);
  fs.writeFileSync(path.join(outDir, `bot-web${level ? '-' + level : ''}.txt`), log.lines.join('\n') + '\n');
  const same = web.length === desktop.length && web.every((e, i) => e.what === desktop[i].what);
  const where = level ? ` on ${level}` : '';
  check(same, `the bot's play-by-play in the page tells the desktop's${where} (${web.length} lines, desktop ${desktop.length})`);
  const worst = Math.max(0, ...web.map((e, i) => (desktop[i] ? Math.abs(e.t - desktop[i].t) : Infinity)));
  check(same && worst <= 2 * FRAME + 0.005, `its times are within two frames of the desktop's${where} (worst ${(worst * 1000).toFixed(0)} ms)`);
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


// --- as a phone app ------------------------------------------------------------------------------
// Sound where the browser starts it only from a gesture it counts as the player's, as phones'
// browsers do (Chromium's policy for that is named document-user-activation-required; under
// user-gesture-required it lets Web Audio start without one), and the tap's haptics. Until the
// tap the page is read through the protocol alone: the driver's own evaluations count as a
// gesture.
async function soundAndHapticsAfterOneTap() {
  const strict = await chromium.launch({ executablePath: chromiumPath, headless: true,
    args: [...browserArgs, '--autoplay-policy=document-user-activation-required'] });
  const context = await strict.newContext(phone);
  await context.addInitScript(() => {
    globalThis.hsVibrations = [];
    navigator.vibrate = (pattern) => (globalThis.hsVibrations.push(pattern), true);
    // Whether each resume comes from within a gesture the browser counts: desktop Chromium
    // starts a context asked to resume too early once a gesture comes; phones' browsers do not.
    globalThis.hsResumes = [];
    const resume = AudioContext.prototype.resume;
    AudioContext.prototype.resume = function () {
      globalThis.hsResumes.push(navigator.userActivation.isActive);
      return resume.call(this);
    };
  });
  const page = await context.newPage();
  const log = watch(page);
  const cdp = await context.newCDPSession(page);
  const read = async (expression) => (await cdp.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  const probeText = 'globalThis.Module && Module.probe ? Module.probe() : { phase: "loading" }';
  const stateText = `(() => { const al = globalThis.AL; const all = al && al.contexts ? Object.values(al.contexts).filter((c) => c && c.audioCtx) : [];
    return all.length ? all.map((c) => c.audioCtx.state).join(',') : 'none'; })()`;
  await page.goto(base + '?verbose');
  let start = {};
  for (let i = 0; i < 600 && !(start.phase === 'start' && start.start); ++i) {
    await new Promise((r) => setTimeout(r, 100));
    start = await read(probeText);
  }
  const before = await read(stateText);
  const box = await read('(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; })()');
  await page.touchscreen.tap(box.x + start.start.x * box.width, box.y + start.start.y * box.height);
  let after = before;
  for (let i = 0; i < 30 && after !== 'running'; ++i) {
    await new Promise((r) => setTimeout(r, 100));
    after = await read(stateText);
  }
  const fullscreen = await read('document.fullscreenElement ? document.fullscreenElement.tagName : "none"');
  check(fullscreen === 'HTML', `the first tap asks for the whole screen (fullscreen element: ${fullscreen})`);
  const resumes = await read('globalThis.hsResumes');
  check(before === 'suspended' && after === 'running' && resumes.includes(true),
    `where the browser asks for a gesture the sound waits for one and runs after the first tap, resumed within it ` +
    `(${before} → ${after}; resumes within a gesture: ${resumes.join(',') || 'none'})`);
  // From here on the page has had its tap (a pattern played as START was pressed may have come
  // before the tap was over, when the browser still refuses to vibrate).
  const hide = await waitFor(page, (p) => p.phase === 'hide', 'the hide phase', 90);
  await page.waitForTimeout(600);
  const playedSoFar = () => log.lines.filter((l) => /^haptics: /.test(l)).map((l) => l.slice('haptics: '.length));
  const vibratedSoFar = () => page.evaluate(() => globalThis.hsVibrations);
  const [played0, vibrated0] = [playedSoFar().length, (await vibratedSoFar()).length];
  await tap(page, hide.cards.find((c) => c.right));
  await waitFor(page, (p) => p.phase !== 'hide', 'the hide phase to end', 30);
  await page.waitForTimeout(1500);
  const played = playedSoFar().slice(played0), vibrations = (await vibratedSoFar()).slice(vibrated0);
  // The patterns as the page's haptics backend has them, for the ones these stages play.
  const patterns = { Selection: 8, LightImpact: 12, MediumImpact: 20, HeavyImpact: 35, Success: [20, 80, 40], Warning: [30, 60, 30] };
  const same = played.length > 0 && vibrations.length === played.length &&
    played.every((type, i) => !(type in patterns) || JSON.stringify(patterns[type]) === JSON.stringify(vibrations[i]));
  check(same, `each haptic pattern played after the tap vibrates the phone (${played.join(', ')}: ${JSON.stringify(vibrations)})`);
  // The long loops came after the first frame, and the ambience plays from one of them.
  const longSounds = await read(`(() => { const al = globalThis.AL, ls = globalThis.hsLongSounds, playing = [];
    for (const c of Object.values((al && al.contexts) || {})) for (const s of Object.values((c && c.sources) || {}))
      if (s && s.state === 0x1012 && s.looping) for (const b of s.bufQueue || []) if (b && b.audioBuf && b.audioBuf.duration >= 5) playing.push(b.audioBuf.duration.toFixed(1) + ' s');
    return { files: ls ? ls.files : -1, playing }; })()`);
  const unread = log.lines.filter((l) => /sound|\.ogg/.test(l) && /cannot|not loaded/.test(l));
  check(longSounds.files >= 1 && longSounds.playing.length >= 1 && unread.length === 0,
    `the long sounds come after the first frame and loop (${longSounds.files} files; playing: ${longSounds.playing.join(', ') || 'none'}${unread.length ? '; ' + unread.join(' | ') : ''})`);
  noErrors(log);
  await strict.close();
}

const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 60000 });
const cacheNames = (page) => page.evaluate(() => caches.keys());

// Opened once, the page reloads and plays with its server gone; a new build served on the
// same address replaces the copy it keeps.
async function offlineAndUpdated() {
  let own = await serve(opt.web, '127.0.0.1', 0);
  const port = own.address().port;
  const at = `http://127.0.0.1:${port}/`;
  const { context, page } = await openGame('', { at });
  await waitFor(page, (p) => p.phase === 'start', 'the start screen', 60);
  await controlled(page);
  const first = await cacheNames(page);
  own.closeAllConnections();
  await new Promise((done) => own.close(done));
  await page.reload();
  const start = await waitFor(page, (p) => p.phase === 'start' && p.start, 'the start screen with no server', 60);
  await tap(page, start.start);
  const playing = await waitFor(page, (p) => p.phase !== 'start', 'the level to start with no server', 20);
  check(playing.phase !== 'start', `with the server gone, a reload after one visit plays (${playing.phase}, cache ${first.join(',')})`);

  // A new build: another version of the service worker, the rest alike.
  const newer = path.join(outDir, 'newer-build');
  fs.rmSync(newer, { recursive: true, force: true });
  fs.cpSync(opt.web, newer, { recursive: true });
  const sw = path.join(newer, 'sw.js');
  fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/^const VERSION = '(.*)';$/m, "const VERSION = '$1-newer';"));
  fs.rmSync(sw + '.br', { force: true });
  own = await serve(newer, '127.0.0.1', port);
  await page.reload();
  let names = [];
  for (let i = 0; i < 300; ++i) {
    names = await cacheNames(page);
    if (names.length === 1 && names[0].endsWith('-newer')) break;
    await page.waitForTimeout(100);
  }
  check(names.length === 1 && names[0] === first[0] + '-newer', `a new build served replaces the kept copy (${first.join(',')} → ${names.join(',')})`);
  await context.close();
  own.closeAllConnections();
  own.close();
}

// Chromium's own check that the page can be installed: a manifest it accepts and a service
// worker that serves the page. Incognito contexts are never installable, so this one keeps a
// profile.
async function installable() {
  const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath, headless: true, args: browserArgs, ...phone });
  const page = context.pages()[0] || await context.newPage();
  await page.goto(base);
  await waitFor(page, (p) => p.phase === 'start', 'the start screen', 60);
  await controlled(page);
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  let errors = [];
  for (let i = 0; i < 50; ++i) {
    ({ installabilityErrors: errors } = await cdp.send('Page.getInstallabilityErrors'));
    if (errors.length === 0) break;
    await page.waitForTimeout(200);
  }
  const said = errors.map((e) => e.errorId + (e.errorArguments || []).map((a) => ` ${a.name}=${a.value}`).join('')).join('; ');
  check(manifest.errors.length === 0 && errors.length === 0,
    `Chromium finds the page installable (manifest ${manifest.url.replace(base, '')}${manifest.errors.length ? ': ' + JSON.stringify(manifest.errors) : ''}${said ? '; ' + said : ''})`);
  await context.close();
}

// The first frame on a Fast-3G link. What the link costs is the time to the last byte; what
// this machine adds after it (starting the game, loading the level, drawing under software GL)
// is measured on an open link first, and only what it adds beyond what a phone does in a
// second is allowed over the budget, so a slow machine does not fail the network's test.
const FAST_3G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
const FIRST_FRAME_BUDGET = 8;
async function firstFrame(conditions) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const log = watch(page);
  if (conditions) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', conditions);
  }
  await page.goto(base, { waitUntil: 'commit' });
  await page.waitForFunction(() => globalThis.hsFirstFrame, null, { timeout: 120000, polling: 100 });
  const t = await page.evaluate(() => {
    const files = ['hideseek.js', 'hideseek.wasm', 'hideseek.data', 'recast-navigation.wasm.js', 'recast-navigation.wasm.wasm'];
    const entries = performance.getEntriesByType('resource').filter((e) => files.some((f) => e.name.endsWith('/' + f)));
    return {
      first: globalThis.hsFirstFrame / 1000,
      files: entries.length,
      lastAsked: Math.max(...entries.map((e) => e.startTime)) / 1000,
      firstDone: Math.min(...entries.map((e) => e.responseEnd)) / 1000,
      lastByte: Math.max(...entries.map((e) => e.responseEnd)) / 1000,
      bytes: entries.reduce((s, e) => s + e.transferSize, 0),
    };
  });
  noErrors(log);
  await context.close();
  return t;
}

async function slowNetwork() {
  const open = await firstFrame(null);
  const slow = await firstFrame(FAST_3G);
  const machine = Math.max(0, open.first - open.lastByte);
  console.log(`first frame: ${open.first.toFixed(2)} s on an open link (${machine.toFixed(2)} s after the last byte), ` +
    `${slow.first.toFixed(2)} s on Fast 3G (last byte at ${slow.lastByte.toFixed(2)} s, ${(slow.bytes / 1e6).toFixed(2)} MB)`);
  check(slow.files === 5 && slow.lastAsked < slow.firstDone,
    `every file of the game is asked for at once (the last at ${slow.lastAsked.toFixed(2)} s, before the first came in at ${slow.firstDone.toFixed(2)} s)`);
  const allowed = FIRST_FRAME_BUDGET + Math.max(0, machine - 1);
  check(slow.first <= allowed, `the first frame on Fast 3G comes within ${allowed.toFixed(2)} s (${slow.first.toFixed(2)} s)`);
}

// The bot's page runs beside the first, which spends most of its time waiting for the level.
// Level3's seeker walks its lane past a house's corner: its way is the straight one, as on the
// desktop, or the play-by-play's times part; it plays beside the runs that draw little.
const runs = {
  touch: () => Promise.all([rightCards(), opt.desktop ? botFromAddress() : null]),
  wrong: wrongCard,
  turn: () => Promise.all([opt.desktop ? botFromAddress('Level3') : null, badAddress().then(installable)]),
  sound: soundAndHapticsAfterOneTap, offline: offlineAndUpdated, network: slowNetwork,
};
const started = Date.now();
for (const [name, run] of Object.entries(runs)) if (!opt.only || opt.only.split(',').includes(name)) await run();
console.log(`browser runs took ${((Date.now() - started) / 1000).toFixed(0)} s`);
await browser.close();
server.close();
const passed = failures.length === 0;
console.log(passed ? 'browser test passed' : `browser test failed: ${failures.length} check(s)`);
process.exit(passed ? 0 : 1);
