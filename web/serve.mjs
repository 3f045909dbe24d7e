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
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
};

export function serve(dir, host, port) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    let file = path.join(root, name);
    if (file !== root && !file.startsWith(root + path.sep)) return res.writeHead(403).end();
    if (name.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) return res.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
      const headers = { 'content-type': types[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-cache' };
      // A phone on a home network fetches a third of the bytes this way.
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = zlib.gzipSync(body, { level: 6 });
        headers['content-encoding'] = 'gzip';
      }
      res.writeHead(200, headers);
      res.end(body);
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
