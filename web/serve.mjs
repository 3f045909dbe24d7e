// A plain static server for build/web: `node web/serve.mjs DIR HOST PORT` prints the address
// and serves until stopped; the browser test imports serve() for a server of its own.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
};

export function serve(dir, host, port) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    let file = path.join(root, name);
    if (file !== root && !file.startsWith(root + path.sep)) return res.writeHead(403).end();
    if (name.endsWith('/')) file = path.join(file, 'index.html');
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) return res.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
      // Revalidated on every use: a new build is seen at once, and an unchanged file costs a
      // round trip but no bytes.
      const etag = `"${st.size.toString(36)}-${Math.floor(st.mtimeMs).toString(36)}"`;
      const headers = { 'content-type': types[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-cache', etag, vary: 'accept-encoding' };
      if (req.headers['if-none-match'] === etag) return res.writeHead(304, headers).end();
      // The build keeps a Brotli copy of each file beside it (a fifth smaller than gzip's for
      // the game's code); anything else but pictures and sounds is gzipped on the way.
      const accepts = req.headers['accept-encoding'] || '';
      const br = file + '.br';
      const send = (body, encoding) => {
        if (encoding) headers['content-encoding'] = encoding;
        res.writeHead(200, headers);
        res.end(req.method === 'HEAD' ? undefined : body);
      };
      if (/\bbr\b/.test(accepts) && fs.existsSync(br) && fs.statSync(br).mtimeMs >= st.mtimeMs)
        return fs.readFile(br, (e, body) => (e ? res.writeHead(500).end() : send(body, 'br')));
      fs.readFile(file, (e, body) => {
        if (e) return res.writeHead(500).end();
        if (/\bgzip\b/.test(accepts) && !/\.(png|ogg)$/.test(file)) send(zlib.gzipSync(body, { level: 6 }), 'gzip');
        else send(body, null);
      });
    });
  });
  return new Promise((resolve) => server.listen(Number(port), host, () => resolve(server)));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, host = '127.0.0.1', port = '8080'] = process.argv.slice(2);
  const server = await serve(dir, host, port);
  const bound = server.address().port;
  console.log(`serving ${path.resolve(dir)} at http://${host}:${bound}/`);
  if (host === '0.0.0.0') {
    for (const nets of Object.values(os.networkInterfaces()))
      for (const n of nets || []) if (n.family === 'IPv4' && !n.internal) console.log(`  on this network: http://${n.address}:${bound}/`);
  }
}
