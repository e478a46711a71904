// The browser half of the two-client classroom test: serves the project's
// files on 127.0.0.1, starts Debian's chromium with a fake camera and
// microphone, opens the classroom page, presses the joining button, and
// then writes one line a quarter of a second (words NAME=VALUE, the state
// line last, so a test reads it without a JSON reader) with what the page
// shows: its state line, whether its remote view has a picture and how much
// of it is near the colour it expects, and the CPU chromium used.
// Arguments: SERVER_URL CODE EXPECTED_RGB_HEX SECONDS
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const [serverUrl, code, expectHex, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 60);

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  console.log('skip=puppeteer-core is not installed (PUPPETEER_SKIP_DOWNLOAD=1 npm ci in tests/browser)');
  process.exit(0);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    const allowed = ['platform/web/', 'tests/browser/'].some((d) => file.startsWith(path.join(root, d)));
    if (!allowed || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// CPU ticks of a process and all its descendants.
function treeTicks(pid) {
  const children = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + d + '/stat', 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(f[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push({ pid: Number(d), ticks: Number(f[11]) + Number(f[12]) });
    } catch (e) { /* gone */ }
  }
  let total = 0;
  let own = 0;
  try {
    const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    own = Number(f[11]) + Number(f[12]);
  } catch (e) { /* gone */ }
  total += own;
  const walk = (p) => { for (const c of children.get(p) || []) { total += c.ticks; walk(c.pid); } };
  walk(pid);
  return total;
}

(async () => {
  const server = await serve();
  const port = server.address().port;
  const args = [
    '--headless=new', '--disable-gpu', '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
    '--allow-loopback-in-peer-connection', '--disable-background-networking', '--disable-component-update',
    '--disable-default-apps', '--disable-sync', '--no-first-run', '--disable-features=MediaRouter,OptimizationHints',
    '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args, pipe: true, headless: true });
  const page = await browser.newPage();
  page.on('console', (m) => process.stderr.write('page: ' + m.text() + '\n'));
  const q = new URLSearchParams({ server: serverUrl, code });
  await page.goto('http://127.0.0.1:' + port + '/tests/browser/classroom_page.html?' + q.toString());
  await page.click('#join');
  const pid = browser.process().pid;
  const hz = 100;
  const started = Date.now();
  // CPU over the last few seconds (a window of samples), not since the start.
  const samples = [{ at: Date.now(), ticks: treeTicks(pid) }];
  const expect = parseInt(expectHex, 16);
  while (Date.now() - started < seconds * 1000) {
    const seen = await page.evaluate((rgb) => {
      const v = document.getElementById('remote');
      const c = window.classroom;
      const out = {
        line: document.getElementById('state').textContent,
        joined: !!(c && c.joined),
        local: document.getElementById('local').videoWidth > 0,
        remote: !!(v.srcObject && v.videoWidth > 0),
        frames: v.getVideoPlaybackQuality ? v.getVideoPlaybackQuality().totalVideoFrames : 0,
        near: 0,
        reports: window.classroomReports.join(','),
      };
      if (out.remote) {
        const canvas = document.createElement('canvas');
        canvas.width = 160;
        canvas.height = 120;
        const g = canvas.getContext('2d', { willReadFrequently: true });
        g.drawImage(v, 0, 0, 160, 120);
        const d = g.getImageData(0, 0, 160, 120).data;
        let near = 0;
        const want = [(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255];
        for (let i = 0; i < d.length; i += 4) {
          const diff = Math.max(Math.abs(d[i] - want[0]), Math.abs(d[i + 1] - want[1]), Math.abs(d[i + 2] - want[2]));
          near += diff < 40;
        }
        out.near = near / (160 * 120);
      }
      return out;
    }, expect);
    seen.t = Date.now();
    samples.push({ at: Date.now(), ticks: treeTicks(pid) });
    if (samples.length > 12) samples.shift();
    const first = samples[0], last = samples[samples.length - 1];
    seen.cpu = (last.ticks - first.ticks) / hz / Math.max((last.at - first.at) / 1000, 0.001);  // cores
    const shown = seen.reports.split(',').filter((r) => r === 'PeerShown').length;
    console.log(['joined=' + Number(seen.joined), 'local=' + Number(seen.local), 'remote=' + Number(seen.remote),
                 'near=' + seen.near.toFixed(3), 'shown=' + shown, 'cpu=' + seen.cpu.toFixed(3),
                 'line=' + seen.line.replace(/\n/g, ' / ')].join(' '));
    await new Promise((r) => setTimeout(r, 250));
  }
  await browser.close();
  server.close();
})().catch((e) => {
  console.log('error=' + String(e && e.stack || e).replace(/\n/g, ' | '));
  process.exit(1);
});
