// Browser frame figures (not a test): serves the web folder on 127.0.0.1,
// runs bench.html in headless chromium pinned to one core at 1920x1200 and
// 3840x2400 device pixels, and prints each moment's frame time (tick +
// render + present) and the start to first frame with the files cached.
//   taskset -c 0 tools/web-tests/run bench.js WEB_FOLDER
'use strict';
const h = require('./harness');

(async () => {
  await h.withBrowser(async ({ site, server, browser }) => {
    for (const [w, hgt, dpr] of [[960, 600, 2], [1920, 1200, 2]]) {
      const page = await browser.newPage();
      await page.setViewport({ width: w, height: hgt, deviceScaleFactor: dpr });
      await page.goto(server.url + 'bench.html', { waitUntil: 'load' });
      // The page loads itself again for each moment: ask until the last one is done.
      let r = null;
      for (const end = Date.now() + 600000; !r && Date.now() < end;) {
        await new Promise((done) => setTimeout(done, 500));
        r = await page.evaluate(() => window.benchResults).catch(() => null);
      }
      if (!r) h.fail('the benchmark page gave no figures');
      if (r.error) h.fail(r.error);
      console.log(`${r.width}x${r.height} device pixels (${w}x${hgt} CSS at ${dpr}x):`);
      for (const x of r.results) {
        console.log(`  ${x.moment.padEnd(24)} median ${x.medianMs.toFixed(2)} ms  p95 ${x.p95Ms.toFixed(2)} ms` +
                    `  whole frame ${x.wholeMs.toFixed(2)} ms`);
      }
      // Files cached by now (the service worker took them on the first load).
      const times = [];
      for (let i = 0; i < 5; i++) {
        await page.goto(server.url, { waitUntil: 'load' });
        await page.waitForFunction('window.saltlabPage && saltlabPage.ready', { timeout: 60000 });
        times.push(await page.evaluate(() => saltlabPage.firstFrameMs));
      }
      times.sort((a, b) => a - b);
      console.log(`  start to first frame, files cached: median ${times[2].toFixed(0)} ms (5 loads: ${times.map((t) => t.toFixed(0)).join(', ')})`);
      await page.close();
    }
  });
})().catch((e) => h.fail(e.stack || String(e)));
