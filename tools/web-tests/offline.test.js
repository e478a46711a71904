// Offline: the first visit caches every file through the service worker;
// with the server stopped, a reload still brings up the lessons, and the
// page is installable (the manifest and its icon, as chromium judges).
//   node offline.test.js WEB_FOLDER
'use strict';
const h = require('./harness');

(async () => {
  await h.withBrowser(async ({ site, server, browser }) => {
    const { page, log } = await h.openLessons(browser, server.url);
    // In charge of the page and done caching (install finished before activation).
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller &&
                               navigator.serviceWorker.controller.state === 'activated', { timeout: 30000 })
      .catch(() => h.fail('no service worker took the page; its log:\n' + log.join('\n')));
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icon = await fetch(new URL(m.icons[0].src, link.href));
      return { name: m.short_name, display: m.display, icon: icon.ok && (await icon.text()).includes('<svg') };
    });
    h.check(manifest.name === 'saltlab' && manifest.icon, 'the manifest or its icon is wrong: ' + JSON.stringify(manifest));
    // Chromium's own verdict on installing it to a home screen.
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    h.check(installabilityErrors.length === 0, 'not installable: ' + JSON.stringify(installabilityErrors));

    await server.close();
    const gone = await page.evaluate((u) => fetch(u + 'no-such-file', { cache: 'no-store' }).then(() => false, () => true), server.url);
    h.check(gone, 'the server still answers after it was stopped');
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction('window.saltlabPage && saltlabPage.ready', { timeout: 30000 })
      .catch(() => h.fail('the page did not start offline; its log:\n' + log.join('\n')));
    const s = await h.state(page);
    h.check(s.controls.some((c) => c.name === 'Enter the lessons'), 'the start screen is not there offline');
    // And the lessons go on from there.
    await h.tapControl(page, 'Enter the lessons');
    await h.waitForState(page, 'the lessons open offline', (st) => st.controls.some((c) => c.name === 'continue'));
    console.log('PASS: reloaded and entered the lessons with the server stopped');
  });
})().catch((e) => h.fail(e.stack || String(e)));
