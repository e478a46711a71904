// What the browser tests share: the web folder served on 127.0.0.1 by the
// test itself, Debian's chromium driven by puppeteer-core, and the page's
// stage reached by touch at stage coordinates.
//
// A test is run by tools/web-tests/run (inside a private network
// namespace); it exits 77 (skipped) with a message where something it needs
// is missing.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const SKIP = 77;

function skip(why) {
  console.log('browser test skipped: ' + why);
  process.exit(SKIP);
}

function fail(why) {
  console.error('FAIL: ' + why);
  process.exit(1);
}

function check(ok, why) {
  if (!ok) fail(why);
}

function loadPuppeteer() {
  try {
    return require('puppeteer-core');
  } catch (e) {
    skip('puppeteer-core is not installed (tools/setup-debian runs npm ci in tools/web-tests)');
  }
}

// The browser: SALTLAB_CHROMIUM, else chromium on PATH, else /usr/bin/chromium.
function chromiumPath() {
  if (process.env.SALTLAB_CHROMIUM) return process.env.SALTLAB_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir || '.', 'chromium');
    if (fs.existsSync(p)) return p;
  }
  return '/usr/bin/chromium';
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.css': 'text/css',
  '.svg': 'image/svg+xml', '.ttf': 'font/ttf', '.png': 'image/png',
};

// Serves `root` on 127.0.0.1 at a free port, and `extra` ({ prefix: folder })
// under its prefixes; resolves to { url, close }.
function serve(root, extra = {}) {
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    let base = root;
    for (const [prefix, folder] of Object.entries(extra)) {
      if (rel.startsWith(prefix + '/')) {
        base = folder;
        rel = rel.slice(prefix.length + 1);
      }
    }
    const file = path.resolve(base, rel);
    if (!file.startsWith(path.resolve(base) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    res.end(req.method === 'HEAD' ? undefined : fs.readFileSync(file));
  });
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { for (const s of sockets) s.destroy(); server.close(done); }),
  })));
}

// Chromium, headless, its background networking off; no sandbox only as root.
async function launch(puppeteer) {
  const executablePath = chromiumPath();
  if (!fs.existsSync(executablePath)) skip('no chromium at ' + executablePath + ' (set SALTLAB_CHROMIUM)');
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-default-apps', '--disable-gpu', '--metrics-recording-only',
    '--disable-features=Translate,MediaRouter,OptimizationHints'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: true, args, pipe: true, timeout: 60000 });
}

// The web folder given on the command line, or a skip.
function siteFolder(arg) {
  if (!arg || !fs.existsSync(path.join(arg, 'saltlab.wasm'))) skip('no web build at ' + arg + ' (tools/build-web makes it)');
  return arg;
}

// A phone in landscape, by touch.
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

async function openLessons(browser, url, viewport = phone) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  try {
    await page.waitForFunction('window.saltlabPage && saltlabPage.ready', { timeout: 30000 });
  } catch (e) {
    fail('the page never started; its log:\n' + log.join('\n'));
  }
  return { page, log };
}

// The stage's state (controls, texts, where the stage is).
const state = (page) => page.evaluate(() => saltlabPage.state());

// A stage point in CSS pixels of the page.
function toPage(s, x, y) {
  return { x: s.stage.x + x * s.stage.scale, y: s.stage.y + y * s.stage.scale };
}

async function tapAt(page, p) {
  await page.touchscreen.tap(p.x, p.y);
}

// Taps the middle of the control called `name` (the first shown).
async function tapControl(page, name) {
  const s = await state(page);
  const c = s.controls.find((k) => k.name === name);
  check(c, `no control "${name}" on the page; there are: ${s.controls.map((k) => k.name).join(' | ')}`);
  await tapAt(page, { x: c.x + c.w / 2, y: c.y + c.h / 2 });
  return c;
}

// A drag by one finger between stage points, in even steps.
async function touchDrag(page, x0, y0, x1, y1, steps = 8) {
  const s = await state(page);
  const a = toPage(s, x0, y0), b = toPage(s, x1, y1);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
  }
  await page.touchscreen.touchEnd();
}

// Waits for a condition on the state, with what was seen on failure.
async function waitForState(page, what, test, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let s;
  while (Date.now() < end) {
    s = await state(page);
    if (test(s)) return s;
    await new Promise((r) => setTimeout(r, 100));
  }
  fail(`${what}: not seen in ${timeoutMs} ms; the page shows texts ${JSON.stringify(s.texts).slice(0, 1500)}` +
       ` and controls ${s.controls.map((k) => k.name).join(' | ')}`);
}

// The web folder named on the command line served, chromium started, and
// `body({ site, server, browser })` run; both closed after, whatever happens.
async function withBrowser(body) {
  const site = siteFolder(process.argv[2]);
  const puppeteer = loadPuppeteer();
  const server = await serve(site);
  const browser = await launch(puppeteer);
  try {
    await body({ site, server, browser });
  } finally {
    await browser.close();
    await server.close();
  }
}

module.exports = {
  withBrowser, SKIP, skip, fail, check, loadPuppeteer, serve, launch, siteFolder, phone, openLessons, state, toPage, tapAt,
  tapControl, touchDrag, waitForState,
};
