// Starts the game in the page. Every file is asked for at once (the page's head preloads them):
// the game's WebAssembly compiles while it downloads, its data and Recast/Detour's web build
// (the game builds its navigation mesh as its level loads) come in beside it, and the game runs
// once all are there, with a loading bar over their bytes. The page's address sets the game's
// options: ?autoplay=right&seed=3 runs the bot and prints its play-by-play to the console, as
// the desktop prints it to the terminal.
const canvas = document.getElementById('canvas');
const loading = document.getElementById('loading');
const statusLine = document.getElementById('status');
const fill = document.getElementById('fill');
// Written by the build into the page: its version and each file's size.
const build = globalThis.hsBuild || { version: 'unbuilt', sizes: {} };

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

// --- downloads, counted for the loading bar ------------------------------------------------
const counted = ['hideseek.wasm', 'hideseek.data', 'recast-navigation.wasm.wasm'];
const total = counted.reduce((sum, f) => sum + (build.sizes[f] || 0), 0);
let received = 0;
function showProgress() {
  if (failed || !total) return;
  fill.style.width = Math.min(100, (100 * received) / total).toFixed(1) + '%';
}

// The file's response with its body counted as it arrives (the bytes after decompression,
// which the build's sizes are).
async function download(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  if (!response.body) return response;
  const reader = response.body.getReader();
  const body = new ReadableStream({
    async pull(controller) {
      const { done, value } = await reader.read();
      if (done) return controller.close();
      received += value.byteLength;
      showProgress();
      controller.enqueue(value);
    },
  });
  return new Response(body, { headers: response.headers });
}

// WebAssembly compiled while it streams in; from its bytes where the server names no type.
function compiled(name) {
  return download(name).then((r) => (r.headers.get('content-type') || '').startsWith('application/wasm')
    ? WebAssembly.compileStreaming(r)
    : r.arrayBuffer().then((b) => WebAssembly.compile(b)));
}

// --- sound and the screen, on the first gesture the browsers count ---------------------------
// Browsers start a page's sound only from a gesture they count as the player's: a touch's end,
// a click, a key, a pointer let go (a touch's start does not count on Android, and the game
// takes the touches, so no click follows them). Every context the game's OpenAL made is resumed
// on each such gesture until all run. The first tap also asks for the whole screen where the
// browser allows it; a page already in a window of its own (installed) stays as it is.
const gestures = ['touchend', 'pointerup', 'click', 'keydown', 'mousedown'];
function audioContexts() {
  const al = globalThis.AL;
  return al && al.contexts ? Object.values(al.contexts).filter((c) => c && c.audioCtx).map((c) => c.audioCtx) : [];
}
let askedForFullscreen = false;
function onGesture(event) {
  for (const ctx of audioContexts()) if (ctx.state === 'suspended') ctx.resume().catch(() => {});
  const touch = event.type === 'touchend' || (event.type === 'pointerup' && event.pointerType === 'touch');
  if (touch && !askedForFullscreen) {
    askedForFullscreen = true;
    const standalone = matchMedia('(display-mode: standalone)').matches || matchMedia('(display-mode: fullscreen)').matches;
    const root = document.documentElement;
    if (!standalone && document.fullscreenEnabled && !document.fullscreenElement && root.requestFullscreen)
      root.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }
}
for (const g of gestures) window.addEventListener(g, onGesture, { capture: true, passive: true });

// While the tab is hidden the game stands still (the game hears of it through SDL) and its
// sound is suspended as well.
document.addEventListener('visibilitychange', () => {
  for (const ctx of audioContexts()) {
    if (document.hidden) ctx.suspend();
    else ctx.resume().catch(() => {});
  }
});

// --- the long sounds, after the first frame ----------------------------------------------------
// The build leaves the long sounds out of the game's data (a note of each stands in its place)
// and lists them under late/: they come once the game is on the screen, so that they never
// delay it, and the game hears each from where it would be as soon as its file is written.
async function fetchLongSounds() {
  const names = Object.keys(build.sizes).filter((f) => f.startsWith('late/'));
  await Promise.all(names.map(async (name) => {
    try {
      const response = await fetch(name);
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      const bytes = new Uint8Array(await response.arrayBuffer());
      globalThis.Module.FS.writeFile('/data/' + name.slice('late/'.length), bytes);
    } catch (e) {
      console.warn(`${name}: not loaded (${e}); the game plays without it`);
    }
  }));
  globalThis.hsLongSounds = { files: names.length, at: performance.now() };
}

// --- the game ----------------------------------------------------------------------------------
async function start() {
  let wasm, data;
  try {
    statusLine.textContent = 'Loading…';
    const navigation = import('./recast-navigation.wasm.js').then(({ default: Recast }) => Recast({
      instantiateWasm(imports, receive) {
        download('recast-navigation.wasm.wasm')
          .then((r) => WebAssembly.instantiateStreaming(r, imports))
          .then((result) => receive(result.instance, result.module))
          .catch((e) => fail('Recast/Detour could not be loaded: ' + e));
        return {};
      },
    }));
    [wasm, data] = await Promise.all([
      compiled('hideseek.wasm'),
      download('hideseek.data').then((r) => r.arrayBuffer()),
      navigation.then((raw) => { globalThis.hsNav = globalThis.HsNavigation(raw); }),
    ]);
  } catch (e) {
    fail('The game could not be loaded: ' + e);
    return;
  }
  received = total;
  showProgress();
  let firstFrame = true;
  globalThis.Module = {
    canvas,
    arguments: argumentsFromAddress(),
    print: (line) => console.log(line),
    // The game's own complaints (a bad option in the address, a broken level) are one line
    // that starts with its name; the page shows it instead of a silent canvas.
    printErr: (line) => (line.startsWith('hideseek: ') ? fail(line) : console.warn(line)),
    setStatus: (text) => {
      if (failed) return;  // the reason stays on the screen
      if (text) statusLine.textContent = text;
      else loading.style.display = 'none';
    },
    onAbort: (what) => fail('The game stopped: ' + what),
    getPreloadedPackage: (name) => (name.endsWith('hideseek.data') ? data : null),
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm))
        .catch((e) => fail('The game could not be started: ' + e));
      return {};
    },
    postMainLoop: () => {
      if (!firstFrame) return;
      firstFrame = false;
      globalThis.hsFirstFrame = performance.now();
      fetchLongSounds();
      // The offline copy is made once the game is on the screen, so that it never competes
      // with the first visit's downloads.
      if ('serviceWorker' in navigator)
        navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e));
    },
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
