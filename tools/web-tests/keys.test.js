// The keyboard as on the desktop: Tab goes through the stage's controls
// (each said through the live region), Enter presses the one focused, and
// the web panel takes its turn: Tab goes into its page's links and, past
// the last, back to the stage, which goes on from the panel.
//   node keys.test.js WEB_FOLDER
'use strict';
const h = require('./harness');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  await h.withBrowser(async ({ site, server, browser }) => {
    const { page } = await h.openLessons(browser, server.url, { width: 960, height: 600 });
    const lastSaid = () => page.evaluate(() => saltlabPage.said[saltlabPage.said.length - 1] || '');
    const focus = () => page.evaluate(() => {
      const a = document.activeElement;
      return a.tagName === 'IFRAME' ? 'panel: ' + a.contentDocument.activeElement.textContent : a.id;
    });
    let tabs = 0;
    while ((await lastSaid()) !== 'Enter the lessons' && tabs++ < 10) {
      await page.keyboard.press('Tab');
      await pause(100);
    }
    h.check(tabs <= 10, 'Tab never reached "Enter the lessons"; last said: ' + (await lastSaid()));
    await page.keyboard.press('Enter');
    await h.waitForState(page, 'the lessons open from the keyboard', (s) => s.controls.some((c) => c.name === 'continue'));

    // The panel's own page loaded (until then the frame holds an empty document).
    await page.waitForFunction(() => {
      const d = document.querySelector('iframe.panel')?.contentDocument;
      return d && d.readyState === 'complete' && d.location.href.endsWith('/practical.html');
    }, { timeout: 10000 });
    const links = await page.evaluate(() => document.querySelector('iframe.panel').contentDocument.querySelectorAll('a[href]').length);
    h.check(links > 0, 'the panel\'s page has no links');
    // Round the stage's order to the panel, through its links, and out.
    const seen = [];
    for (let i = 0; i < 20 && !(await focus()).startsWith('panel: '); i++) {
      await page.keyboard.press('Tab');
      await pause(100);
    }
    seen.push(await focus());
    for (let i = 0; i < links; i++) {
      await page.keyboard.press('Tab');
      await pause(100);
      seen.push(await focus());
    }
    h.check(seen.slice(0, links).every((f) => f.startsWith('panel: ')), 'Tab did not go through the panel\'s links: ' + seen.join(' | '));
    h.check(seen[links] === 'stage', 'Tab past the panel\'s last link did not come back to the stage: ' + seen.join(' | '));
    const after = await lastSaid();
    h.check(after !== 'Enter the lessons' && after !== '', 'the stage focused nothing after the panel');
    console.log(`PASS: Tab and Enter on the stage, through the panel's ${links} links and back (then "${after}")`);
  });
})().catch((e) => h.fail(e.stack || String(e)));
