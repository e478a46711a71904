// The browser half of the two-client classroom test: serves the page on
// 127.0.0.1, starts Debian's chromium with a fake camera and microphone,
// opens the classroom (MODE "page": the transport's own page; "lessons":
// the web build's lessons, walked by touch to their classroom page, with the
// classroom server of the test as its setting), presses the joining button, and
// then writes one line a quarter of a second (words NAME=VALUE, the state
// line last, so a test reads it without a JSON reader) with what the page
// shows: its state line, whether its remote view has a picture and how much
// of it is near the colour it expects, and the CPU chromium used.
// Arguments: MODE SERVER_URL CODE EXPECTED_RGB_HEX SECONDS [WEB_FOLDER [TURN_FILE]]
// (lessons: once TURN_FILE exists, the phone is turned to portrait)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const [mode, serverUrl, code, expectHex, secondsText, site, turnFile] = process.argv.slice(2);
const seconds = Number(secondsText || 60);

// The browser tests' one npm package, where tools/setup-debian puts it.
const modules = path.join(root, 'tools', 'web-tests', 'node_modules');
let puppeteer;
try {
  puppeteer = require(path.join(modules, 'puppeteer-core'));
} catch (e) {
  console.log('skip=puppeteer-core is not installed (tools/setup-debian runs npm ci in tools/web-tests)');
  process.exit(0);
}

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.json': 'application/json', '.svg': 'image/svg+xml', '.ttf': 'font/ttf', '.webmanifest': 'application/manifest+json',
};
// The lessons' folder with the test's classroom server as its setting.
const settings = 'window.saltlabClassroomSettings = ' + JSON.stringify({ server: serverUrl, turn: '', turnUser: '', turnPassword: '' }) + ';\n';
function serve() {
  const base = mode === 'lessons' ? path.resolve(site) : root;
  const folders = mode === 'lessons' ? [''] : ['platform/web/site/', 'tests/browser/'];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const rel = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    if (mode === 'lessons' && rel === 'classroom_settings.js') {
      res.writeHead(200, { 'Content-Type': 'text/javascript' });
      return res.end(settings);
    }
    const file = path.normalize(path.join(base, rel));
    const allowed = folders.some((d) => file.startsWith(path.join(base, d)));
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

// What the page shows: its state line, whether it is in the room, its
// remote view's picture and how much of it is near `rgb`, and (lessons) where
// the remote video lies against where the stage has its display.
function nearShare(v, rgb) {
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
  return near / (160 * 120);
}
const pageSeen = new Function('rgb', 'const nearShare = ' + nearShare.toString() + `;
  const v = document.getElementById('remote');
  const c = window.classroom;
  const out = {
    line: document.getElementById('state').textContent,
    joined: !!(c && c.joined && c.reportedIn),
    remote: !!(v.srcObject && v.videoWidth > 0),
    near: 0,
    placed: true,
    reports: window.classroomReports.join(','),
    said: '',
  };
  if (out.remote) out.near = nearShare(v, rgb);
  return out;`);
const lessonsSeen = new Function('rgb', 'const nearShare = ' + nearShare.toString() + `;
  const s = saltlabPage.state();
  const videos = [...saltlabClassroom.videos.values()];
  const remote = videos.find((v) => !v.local);
  const v = remote && remote.element;
  const rooms = [...saltlabClassroom.rooms.values()];
  const c = rooms[rooms.length - 1];
  const out = {
    line: s.texts.filter((t) => /classroom|joining|connected|camera|code|server/.test(t)).join(' / '),
    joined: !!(c && c.joined && c.reportedIn),
    remote: !!(v && !v.hidden && v.srcObject && v.videoWidth > 0),
    near: 0,
    placed: false,
    reports: saltlabClassroom.reports.join(','),
    said: s.announced.filter((a) => /classroom|camera|server/.test(a)).join(' / '),
  };
  if (out.remote) out.near = nearShare(v, rgb);
  if (v) {
    // The remote display's place on the stage (291, 129), 160 x 120.
    const r = v.getBoundingClientRect();
    const x = s.stage.x + 291 * s.stage.scale, y = s.stage.y + 129 * s.stage.scale;
    out.placed = Math.abs(r.left - x) < 1.5 && Math.abs(r.top - y) < 1.5 &&
                 Math.abs(r.width - 160 * s.stage.scale) < 1.5 && Math.abs(r.height - 120 * s.stage.scale) < 1.5;
  }
  return out;`);

// The lessons by touch at a phone's size, through every page to the
// classroom, and its joining button.
async function walkToTheClassroom(page, url) {
  const h = require(path.join(root, 'tools', 'web-tests', 'harness.js'));
  await page.setViewport(h.phone);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction('window.saltlabPage && saltlabPage.ready', { timeout: 30000 });
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const has = (name) => (s) => s.controls.some((c) => c.name === name);
  await h.tapControl(page, 'Enter the lessons');
  await h.waitForState(page, 'the lessons open', has('continue'));
  await h.tapControl(page, 'continue');
  await h.waitForState(page, 'the panel closes', (s) => !has('continue')(s));
  await h.tapControl(page, 'Types of ions');
  await pause(300);
  await h.tapControl(page, 'Types of ions');
  for (const label of ['heating', 'gases', 'ions', 'confirmation', 'classroom']) {
    await h.waitForState(page, 'the next button before the ' + label + ' page', has('next page'));
    const before = JSON.stringify((await h.state(page)).texts);
    await h.tapControl(page, 'next page');
    await h.waitForState(page, 'the ' + label + ' page', (s) => JSON.stringify(s.texts) !== before);
  }
  await h.waitForState(page, 'the joining button', has('joining classroom'));
  if (code) {
    // The class code, typed into its field over the stage.
    await page.waitForSelector('input.stage-field', { visible: true, timeout: 10000 });
    await page.tap('input.stage-field');
    await page.type('input.stage-field', code);
  }
  await h.tapControl(page, 'joining classroom');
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
  page.on('pageerror', (e) => process.stderr.write('page error: ' + e.message + '\n'));
  if (mode === 'lessons') {
    await walkToTheClassroom(page, 'http://127.0.0.1:' + port + '/');
  } else {
    const q = new URLSearchParams({ server: serverUrl, code });
    await page.goto('http://127.0.0.1:' + port + '/tests/browser/classroom_page.html?' + q.toString());
    await page.click('#join');
  }
  const pid = browser.process().pid;
  const hz = 100;
  const started = Date.now();
  // CPU over the last seconds (a window of samples), not since the start.
  const samples = [{ at: Date.now(), ticks: treeTicks(pid) }];
  const expect = parseInt(expectHex, 16);
  let shot = false, turned = false;
  while (Date.now() - started < seconds * 1000) {
    const seen = await page.evaluate(mode === 'lessons' ? lessonsSeen : pageSeen, expect);
    seen.t = Date.now();
    samples.push({ at: Date.now(), ticks: treeTicks(pid) });
    if (samples.length > 32) samples.shift();  // about eight seconds
    const first = samples[0], last = samples[samples.length - 1];
    seen.cpu = (last.ticks - first.ticks) / hz / Math.max((last.at - first.at) / 1000, 0.001);  // cores
    // A picture of the page once it shows the other pupil (SALTLAB_CLASSROOM_SHOT: where to).
    if (seen.remote && process.env.SALTLAB_CLASSROOM_SHOT && !shot) {
      shot = true;
      await new Promise((r) => setTimeout(r, 1000));
      await page.screenshot({ path: process.env.SALTLAB_CLASSROOM_SHOT });
    }
    if (mode === 'lessons' && turnFile && !turned && fs.existsSync(turnFile)) {
      turned = true;
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false });
      await new Promise((r) => setTimeout(r, 500));
      continue;
    }
    seen.turned = turned;
    const shown = seen.reports.split(',').filter((r) => r === 'PeerShown').length;
    console.log(['joined=' + Number(seen.joined), 'remote=' + Number(seen.remote),
                 'near=' + seen.near.toFixed(3), 'shown=' + shown, 'placed=' + Number(seen.placed), 'turned=' + Number(seen.turned), 'cpu=' + seen.cpu.toFixed(3),
                 'said=' + seen.said.replace(/\s+/g, '_'), 'line=' + seen.line.replace(/\n/g, ' / ')].join(' '));
    await new Promise((r) => setTimeout(r, 250));
  }
  await browser.close();
  server.close();
})().catch((e) => {
  console.log('error=' + String(e && e.stack || e).replace(/\n/g, ' | '));
  process.exit(1);
});
