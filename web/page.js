// Starts the game in the page: Recast/Detour's web build first (the game builds its
// navigation mesh as its level loads), then the game itself, with a loading bar while its data
// downloads. The page's address sets the game's options: ?autoplay=right&seed=3 runs the bot
// and prints its play-by-play to the console, as the desktop prints it to the terminal.
import Recast from './recast-navigation.wasm.js';

const canvas = document.getElementById('canvas');
const loading = document.getElementById('loading');
const statusLine = document.getElementById('status');
const fill = document.getElementById('fill');

let failed = false;
function fail(what) {
  failed = true;
  loading.classList.add('failed');
  loading.style.display = '';
  statusLine.textContent = what;
  console.error(what);
}

// Options from the address; only those a player or a tester may set.
function argumentsFromAddress() {
  const args = ['--data-dir', '/data'];
  const q = new URLSearchParams(location.search);
  for (const name of ['autoplay', 'seed', 'lang', 'level', 'frames']) {
    if (q.has(name)) args.push('--' + name, q.get(name));
  }
  if (q.has('verbose')) args.push('--verbose');
  return args;
}

function progress(text) {
  if (failed) return;  // the reason stays on the screen
  // emscripten reports "Downloading data... (done/total)" while the data file comes in.
  const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
  if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
  if (text) statusLine.textContent = text.replace(/\s*\(.*\)$/, '') || 'Loading…';
  else loading.style.display = 'none';
}

// The browser's audio is silent until the first touch; the game's OpenAL resumes it on that
// touch. While the tab is hidden the game stands still (the game hears of it through SDL) and
// its sound is suspended as well.
document.addEventListener('visibilitychange', () => {
  const ctx = globalThis.AL && globalThis.AL.currentCtx && globalThis.AL.currentCtx.audioCtx;
  if (!ctx) return;
  if (document.hidden) ctx.suspend();
  else ctx.resume();
});

async function start() {
  try {
    statusLine.textContent = 'Loading navigation…';
    globalThis.hsNav = globalThis.HsNavigation(await Recast());
  } catch (e) {
    fail('Recast/Detour could not be loaded: ' + e);
    return;
  }
  globalThis.Module = {
    canvas,
    arguments: argumentsFromAddress(),
    print: (line) => console.log(line),
    // The game's own complaints (a bad option in the address, a broken level) are one line
    // that starts with its name; the page shows it instead of a silent canvas.
    printErr: (line) => (line.startsWith('hideseek: ') ? fail(line) : console.warn(line)),
    setStatus: progress,
    onAbort: (what) => fail('The game stopped: ' + what),
    // Asked for by the page's tests and nothing else: where the game stands.
    probe: () => (globalThis.Module.calledRun
      ? JSON.parse(globalThis.Module.UTF8ToString(globalThis.Module._hs_probe()))
      : { phase: 'loading' }),
  };
  const script = document.createElement('script');
  script.src = 'hideseek.js';
  script.onerror = () => fail('hideseek.js could not be loaded');
  document.body.appendChild(script);
}

start();
