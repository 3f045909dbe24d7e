// What the web build does on a phone's screen: for each size, headless Chromium at the phone's
// pixel ratio with a touch screen loads the page, taps START, and prints the time to the first
// frame, the frames per second while the runner runs, the game's seconds per real second over
// the same time, and the size the frame is drawn at.
//   node web/test/phones.mjs --web build/web --modules build/web-deps/node_modules [--ratio 3]
//        [--sizes 360x640,390x844,844x390] [--seconds 6]
// Under software GL (no GPU here) the figures tell builds apart on one machine, not a phone's own.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../serve.mjs';

const opt = { ratio: '3', sizes: '360x640,390x844,844x390', seconds: '6' };
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!opt.web || !fs.existsSync(path.join(opt.web, 'index.html'))) {
  console.error(`phones: no web build in ${opt.web}`);
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(opt.modules || ''), 'x.js'));
const { chromium } = require('playwright-core');

const server = await serve(opt.web, '127.0.0.1', 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });

// Frames the game's loop has run, read from the runtime's main loop.
const framesRun = () => (globalThis.Browser && Browser.mainLoop ? Browser.mainLoop.currentFrameNumber : 0);

console.log('| screen (CSS px) | first frame | frames per second | game s per real s | drawn at |');
console.log('|---|---|---|---|---|');
for (const size of opt.sizes.split(',')) {
  const [width, height] = size.split('x').map(Number);
  const context = await browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true, deviceScaleFactor: Number(opt.ratio) });
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(framesRun, null, { polling: 'raf', timeout: 120000 });
  const first = await page.evaluate(() => performance.now());
  await page.waitForFunction(() => globalThis.Module && Module.probe && Module.probe().start, null, { timeout: 60000 });
  const start = await page.evaluate(() => Module.probe().start);
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + start.x * box.width, box.y + start.y * box.height);
  await page.waitForTimeout(1500);
  const seconds = Number(opt.seconds);
  const [f0, t0, g0] = await page.evaluate(() => [globalThis.Browser.mainLoop.currentFrameNumber, performance.now(), Module.probe().time]);
  await page.waitForTimeout(seconds * 1000);
  const m = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const p = Module.probe();
    return { frames: Browser.mainLoop.currentFrameNumber, t: performance.now(), w: c.width, h: c.height, scene: p.sceneScale, game: p.time };
  });
  const fps = ((m.frames - f0) * 1000) / (m.t - t0);
  const drawn = `${m.w}×${m.h}` + (m.scene && m.scene < 1 ? `, the scene at ${Math.round(m.w * m.scene)}×${Math.round(m.h * m.scene)}` : '');
  const pace = (m.game - g0) / ((m.t - t0) / 1000);
  console.log(`| ${width}×${height} at ${opt.ratio} | ${(first / 1000).toFixed(2)} s | ${fps.toFixed(1)} | ${pace.toFixed(2)} | ${drawn} |`);
  await context.close();
}
await browser.close();
server.close();
