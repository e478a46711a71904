// Bad input and limits: the page opened as a file says it must be served;
// a browser without WebAssembly gets a plain message, not a blank page; a
// 1x1 and a 16000x16000 window neither break the page nor grow its memory
// without bound (the frame is capped as on the desktop).
//   node limits.test.js WEB_FOLDER
'use strict';
const path = require('path');
const h = require('./harness');

async function message(page) {
  return page.evaluate(() => {
    const m = document.getElementById('message');
    return m && !m.hidden ? m.textContent : '';
  });
}

(async () => {
  await h.withBrowser(async ({ site, server, browser }) => {
    const asFile = await browser.newPage();
    await asFile.goto('file://' + path.resolve(site, 'index.html'), { waitUntil: 'load' });
    const said = await message(asFile);
    h.check(said.includes('must be served over http(s)'), 'opened as a file, the page says: ' + JSON.stringify(said));

    const noWasm = await browser.newPage();
    await noWasm.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
    await noWasm.goto(server.url, { waitUntil: 'load' });
    const plain = await message(noWasm);
    h.check(plain.includes('no WebAssembly'), 'without WebAssembly the page says: ' + JSON.stringify(plain));

    const { page, log } = await h.openLessons(browser, server.url, { width: 844, height: 390, deviceScaleFactor: 3 });
    const sizes = [];
    for (const [w, hgt, dpr] of [[1, 1, 1], [16000, 16000, 1], [16000, 16000, 4], [1, 1, 3], [844, 390, 3]]) {
      await page.setViewport({ width: w, height: hgt, deviceScaleFactor: dpr });
      await page.waitForFunction((a, b) => window.innerWidth === a && window.innerHeight === b, { timeout: 10000 }, w, hgt);
      await new Promise((r) => setTimeout(r, 300));
      const seen = await page.evaluate(() => {
        const c = document.getElementById('stage');
        return { canvas: [c.width, c.height], memoryMB: saltlabPage.module.HEAPU8.length / 1048576, frames: saltlabPage.frames };
      });
      sizes.push(`${w}x${hgt}@${dpr}: canvas ${seen.canvas.join('x')}, memory ${seen.memoryMB.toFixed(0)} MB`);
      h.check(seen.canvas[0] <= 8192 && seen.canvas[1] <= 8192, `the canvas at ${w}x${hgt} is ${seen.canvas.join('x')}`);
      h.check(seen.memoryMB <= 1024, `the page's memory at ${w}x${hgt} grew to ${seen.memoryMB.toFixed(0)} MB`);
    }
    // Still working after all that: the lessons open by touch.
    await h.tapControl(page, 'Enter the lessons');
    await h.waitForState(page, 'the lessons open after the resizes', (s) => s.controls.some((c) => c.name === 'continue'));
    const errors = log.filter((l) => l.startsWith('page error') || l.includes('Aborted'));
    h.check(errors.length === 0, 'the page broke: ' + errors.join('\n'));
    console.log(sizes.join('\n'));
    console.log('PASS: file and no-WebAssembly messages; 1x1 and 16000x16000 windows');
  });
})().catch((e) => h.fail(e.stack || String(e)));
