// The web build looks like the desktop: a set of states from tools/states
// played in the page (the same steps: clicks and drags through the page's
// pointer entry points, time held and moved on by the script) and each
// picture the script asks for, read back from the page's canvas at the
// same device scale, compared with the desktop render tool's PNG of it.
// The mean difference per channel must stay under kMeanChannelTolerance
// (of 255): the same renderer draws both, seeded alike and at the same
// times, so only what the drawing backends do differently shows (the
// desktop's toolkit beneath it, our own software one in the page).
//   node looks.test.js WEB_FOLDER RENDER_TOOL STATES_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');

const kMeanChannelTolerance = 1.0;
// One state of each lesson page, at scales 1 and 3.
const kStates = ['start-fresh', 'intro-explorer-white', 'heating-copper-sulphate', 'gas-chlorine', 'ion-copper',
  'confirmation-page', 'practical-page'];

// The script's steps in the page; "png NAME SCALE" hands back what to compare.
async function play(page, lines, onPicture) {
  for (const raw of lines) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const [verb, ...args] = line.split(/\s+/);
    const n = args.map(Number);
    if (verb === 'png') {
      await onPicture(args[0], Number(args[1] || 1));
      continue;
    }
    const known = await page.evaluate((verb, n, args) => {
      const m = saltlabPage.module, s = saltlabPage.state().stage;
      const at = (x, y) => [s.x + x * s.scale, s.y + y * s.scale];
      const keys = { Tab: 0, Enter: 1, Space: 2, Left: 3, Right: 4, Up: 5, Down: 6, Escape: 7, N: 8 };
      switch (verb) {
        case 'click': m._saltlab_pointer(0, ...at(n[0], n[1])); m._saltlab_pointer(1, ...at(n[0], n[1])); break;
        case 'press': m._saltlab_pointer(0, ...at(n[0], n[1])); break;
        case 'release': m._saltlab_pointer(1, ...at(n[0], n[1])); break;
        case 'move': m._saltlab_pointer(2, ...at(n[0], n[1])); break;
        case 'drag':  // as the desktop driver: press, five even moves, release
          m._saltlab_pointer(0, ...at(n[0], n[1]));
          for (let i = 1; i <= 5; i++) m._saltlab_pointer(2, ...at(n[0] + (n[2] - n[0]) * i / 5, n[1] + (n[3] - n[1]) * i / 5));
          m._saltlab_pointer(1, ...at(n[2], n[3]));
          break;
        case 'advance': saltlabPage.advance(n[0]); break;
        case 'frames': saltlabPage.advance(n[0] * 1000 / 24); break;
        case 'seed': m._saltlab_seed(n[0]); break;
        case 'key': m._saltlab_key(keys[args[0]], args[1] === 'shift' ? 1 : 0, 0); break;
        // This build names no check address: the lessons open at once, as the desktop's does.
        case 'online': case 'offline': break;
        default: return false;
      }
      return true;
    }, verb, n, args);
    h.check(known, 'a step the page cannot play: ' + line);
  }
}

(async () => {
  const [site, renderTool, statesDir, work] = process.argv.slice(2).map((a) => path.resolve(a));
  h.siteFolder(site);
  if (!renderTool || !fs.existsSync(renderTool)) h.skip('no desktop render tool at ' + renderTool);
  fs.mkdirSync(work, { recursive: true });
  const puppeteer = h.loadPuppeteer();
  const server = await h.serve(site, { desktop: work });
  const browser = await h.launch(puppeteer);
  const results = [];
  try {
    for (const name of kStates) {
      const script = path.join(statesDir, name + '.txt');
      execFileSync(renderTool, ['@' + script], { cwd: work, stdio: ['ignore', 'ignore', 'inherit'],
                                                 env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
      const lines = fs.readFileSync(script, 'utf8').split('\n');
      const pictures = lines.filter((l) => l.trim().startsWith('png ')).map((l) => l.trim().split(/\s+/));
      for (const scale of [...new Set(pictures.map((p) => Number(p[2] || 1)))]) {
        // A page of exactly the stage's size at this device scale: the
        // canvas is the stage, pixel for pixel as the desktop draws it.
        // Seeded as the render tool is, its time held from the start.
        const { page } = await h.openLessons(browser, server.url + '?seed=1', { width: 640, height: 400, deviceScaleFactor: scale });
        await play(page, lines, async (file, s) => {
          if (s !== scale) return;
          const d = await page.evaluate(async (url) => {
            saltlabPage.pumpNow();
            const img = new Image();
            img.src = url;
            await img.decode();
            const c = document.createElement('canvas');
            c.width = img.width;
            c.height = img.height;
            const x = c.getContext('2d');
            x.drawImage(img, 0, 0);
            const want = x.getImageData(0, 0, c.width, c.height).data;
            const stage = document.getElementById('stage');
            if (stage.width !== c.width || stage.height !== c.height) return { size: `${stage.width}x${stage.height} vs ${c.width}x${c.height}` };
            const got = stage.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let sum = 0;
            for (let i = 0; i < want.length; i += 4) {
              sum += Math.abs(want[i] - got[i]) + Math.abs(want[i + 1] - got[i + 1]) + Math.abs(want[i + 2] - got[i + 2]);
            }
            return { mean: sum / (want.length / 4 * 3) };
          }, server.url + 'desktop/' + file);
          h.check(!d.size, `${file}: the canvas and the desktop picture differ in size: ${d.size}`);
          results.push({ file, mean: d.mean });
          if (d.mean >= kMeanChannelTolerance) {
            await page.screenshot({ path: path.join(work, 'web-' + file) });
          }
        });
        await page.close();
      }
    }
    console.log(results.map((r) => `${r.file}: mean difference ${r.mean.toFixed(3)} per channel`).join('\n'));
    const over = results.filter((r) => !(r.mean < kMeanChannelTolerance));
    h.check(results.length >= kStates.length, 'fewer pictures compared than states: ' + results.length);
    h.check(over.length === 0, `over the tolerance of ${kMeanChannelTolerance}: ` + over.map((r) => r.file).join(', ') +
            ` (the page's pictures are beside the desktop's in ${work}, named web-*)`);
    console.log(`PASS: ${results.length} pictures within ${kMeanChannelTolerance} per channel of the desktop's`);
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => h.fail(e.stack || String(e)));
