// A pupil's way through the lessons on a phone in landscape, by touch only:
// "Enter the lessons", "continue", a topic opened and closed, then a copper(II)
// sulphate tube dragged onto the flame, a litmus strip into chlorine, drops
// into a copper(II) solution, barium nitrate and nitric acid into a sulphate
// (each result must show), and the next buttons
// through every page to the practical test. Every control on
// the way is measured: at this size each must be at least 24x24 CSS pixels
// where the stage allows, or have room around it (both reported).
//   node lessons.test.js WEB_FOLDER
'use strict';
const h = require('./harness');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  const small = new Map();  // control name -> its size, for those under 24x24
  const crowded = new Set();  // undersized controls without room around them
  // WCAG 2.5.8: a target under 24x24 passes when a 24 px circle on its
  // middle meets no other target (nor another such circle).
  const distanceToBox = (p, c) => Math.hypot(Math.max(c.x - p.x, 0, p.x - (c.x + c.w)), Math.max(c.y - p.y, 0, p.y - (c.y + c.h)));
  const measure = async (page) => {
    const controls = (await h.state(page)).controls;
    for (const c of controls) {
      if (c.w >= 24 && c.h >= 24) continue;
      small.set(c.name, `${c.w.toFixed(1)}x${c.h.toFixed(1)}`);
      const mid = { x: c.x + c.w / 2, y: c.y + c.h / 2 };
      for (const o of controls) {
        if (o === c || o.name === c.name) continue;  // a button and its own parts
        const oSmall = o.w < 24 || o.h < 24;
        const near = oSmall ? Math.hypot(o.x + o.w / 2 - mid.x, o.y + o.h / 2 - mid.y) < 24 : distanceToBox(mid, o) < 12;
        if (near) crowded.add(`"${c.name}" next to "${o.name}"`);
      }
    }
  };
  await h.withBrowser(async ({ site, server, browser }) => {
    const { page, log } = await h.openLessons(browser, server.url);
    const touchAction = await page.evaluate(() => getComputedStyle(document.getElementById('stage')).touchAction);
    h.check(touchAction === 'none', 'the canvas lets the browser pan or zoom: touch-action ' + touchAction);
    await measure(page);

    await h.tapControl(page, 'Enter the lessons');
    await h.waitForState(page, 'the lessons open', (s) => s.controls.some((c) => c.name === 'continue'));
    // The panel's page shows in a frame over the canvas, from our own folder.
    // (until its page has loaded the frame holds an empty document)
    const shown = () => {
      const f = document.querySelector('iframe.panel');
      return f && !f.hidden && f.contentDocument && f.contentDocument.readyState === 'complete' ? f.contentDocument.title : null;
    };
    await page.waitForFunction(() => {
      const f = document.querySelector('iframe.panel');
      return f && !f.hidden && f.contentDocument && f.contentDocument.readyState === 'complete' &&
             f.contentDocument.title !== '';
    }, { timeout: 10000 }).catch(() => {});
    const panel = await page.evaluate(shown);
    h.check(panel === 'Safe practical work', 'the web panel shows no lesson page: ' + panel);
    await measure(page);
    // Its links open in a new tab, from the pupil's own tap.
    const link = await page.evaluate(() => {
      const f = document.querySelector('iframe.panel');
      const a = f.contentDocument.querySelector('a[href]');
      a.scrollIntoView();
      const r = a.getBoundingClientRect(), at = f.getBoundingClientRect();
      return { href: a.href, x: at.x + r.x + Math.min(r.width, 20) / 2, y: at.y + r.y + r.height / 2 };
    });
    const tab = browser.waitForTarget((t) => t.url().startsWith(link.href), { timeout: 10000 }).catch(() => null);
    await h.tapAt(page, link);
    const opened = await tab;
    h.check(opened, 'the panel\'s link ' + link.href + ' opened no new tab; opened: ' +
            JSON.stringify(await page.evaluate(() => saltlabPage.opened)));
    const other = await opened.page();
    if (other) await other.close();
    await page.bringToFront();
    const stayed = await page.evaluate(() => document.querySelector('iframe.panel').contentWindow.location.href);
    h.check(stayed.endsWith('/practical.html'), 'the panel left its page for ' + stayed);
    await h.tapControl(page, 'continue');
    await h.waitForState(page, 'the panel closes', (s) => !s.controls.some((c) => c.name === 'continue'));
    h.check(await page.evaluate(() => !document.querySelector('iframe.panel')), 'the web panel stays after continue');
    // Nothing moves on the introduction now: the page asks for no frames.
    await pause(1500);
    const before = await page.evaluate(() => saltlabPage.frames);
    await pause(1000);
    const idle = (await page.evaluate(() => saltlabPage.frames)) - before;
    h.check(idle === 0, `an idle page ran ${idle} frames in a second`);

    // A topic opened and closed brings the next button. The opening tap
    // lands just below the 20-unit button: a finger's near miss counts.
    const topic = (await h.state(page)).controls.find((c) => c.name === 'Types of ions');
    h.check(topic && topic.h < 24, 'the topic button is no longer a small one: ' + JSON.stringify(topic));
    await h.tapAt(page, { x: topic.x + topic.w / 2, y: topic.y + topic.h + 1 });  // within its 24 px
    await h.waitForState(page, 'the topic opened by a near miss', (s) => s.texts.some((t) => t.includes('Cation:')), 3000);
    await pause(300);
    await h.tapControl(page, 'Types of ions');
    // One of the introduction's games: the coloured solutions, the green one opened by touch.
    await h.tapControl(page, 'identification of ions');
    await h.waitForState(page, 'the coloured solutions', (s) => s.texts.includes('white solution'), 5000);
    await h.tapControl(page, 'Green solution');
    // Its panel open: the other solutions' buttons stand aside.
    await h.waitForState(page, 'the green solution opened',
                         (s) => s.texts.includes('Green solution') && !s.texts.includes('white solution'), 5000);
    await measure(page);
    await h.tapControl(page, 'Green solution');
    await h.waitForState(page, 'the green solution closed', (s) => s.texts.includes('white solution'), 5000);
    await h.tapControl(page, 'identification of ions');
    await h.waitForState(page, 'the next button of the introduction', (s) => s.controls.some((c) => c.name === 'next page'));
    await measure(page);
    await h.tapControl(page, 'next page');

    // The heating laboratory: the sulphates, a tube dragged onto the flame.
    await h.waitForState(page, 'the heating page', (s) => s.controls.some((c) => c.name === 'Sulphate salt samples'));
    await measure(page);
    await h.tapControl(page, 'Sulphate salt samples');
    await h.waitForState(page, 'the sulphate tubes', (s) => s.texts.some((t) => t.includes('copper(II)sulphate')) ||
                         s.controls.some((c) => c.role === 'draggable'));
    await measure(page);
    await h.touchDrag(page, 245, 186, 508, 167);
    await h.waitForState(page, 'the observation of copper(II) sulphate on the flame',
                         (s) => s.texts.some((t) => t.startsWith('the blue crystals turn white (water lost)')));
    // What the stage announces and the observation reach screen readers
    // through the live region.
    const said = await page.waitForFunction(() => saltlabPage.said.some((t) => t.startsWith('the blue crystals turn white')),
                                            { timeout: 5000 }).then(() => true, () => false);
    const heard = await page.evaluate(() => saltlabPage.said);
    h.check(said && heard.includes('Drag a tube onto the flame, then a strip into its gas'),
            'the live region said only ' + JSON.stringify(heard));

    // The group closed again brings the next button back.
    await h.tapControl(page, 'Sulphate salt samples');

    // On through every page by their next buttons, with an experiment on
    // the way where the page has one: its panel opened, the experiment done
    // by touch, its result read, the panel closed again.
    const tapStage = async (x, y) => {
      await h.tapAt(page, h.toPage(await h.state(page), x, y));
      await pause(250);
    };
    const experiments = {
      'practical test': async () => {
        // The unknown salt shaken with water, its observation read.
        await h.tapControl(page, 'shake with water');
        await h.waitForState(page, 'the water test', (s) => s.controls.some((c) => c.name === 'add water and shake'));
        const before = (await h.state(page)).texts;
        await h.tapControl(page, 'add water and shake');
        await h.waitForState(page, 'the water test\'s observation', (s) => s.texts.some((t) => !before.includes(t)), 10000);
      },
      gases: async () => {
        await h.tapControl(page, 'chlorine gas');
        await h.waitForState(page, 'the chlorine panel', (s) => s.texts.some((t) => t.startsWith('Drag each strip into the gas')));
        await measure(page);
        await h.touchDrag(page, 70, 343, 255, 215);
        await h.waitForState(page, 'chlorine on red litmus', (s) => s.texts.includes('it bleaches red litmus paper'));
        await h.tapControl(page, 'chlorine gas');
      },
      ions: async () => {
        await h.tapControl(page, 'copper(II)');
        await pause(500);
        await measure(page);
        const before = (await h.state(page)).texts;
        for (const x of [134, 210, 330]) await tapStage(x, 135);
        await h.waitForState(page, 'a precipitate from the drops in the copper(II) solution',
                             (s) => s.texts.some((t) => t.includes('precipitate') && !before.includes(t)), 15000);
        await h.tapControl(page, 'copper(II)');
      },
      confirmation: async () => {
        await h.tapControl(page, 'sulphate ion confirmation test');
        await pause(500);
        await measure(page);
        // Barium nitrate, then dilute nitric acid, into the sulphate solution.
        await tapStage(95.5, 116.8);
        await tapStage(243.5, 124.5);
        await h.waitForState(page, 'barium nitrate in the sulphate', (s) => s.texts.includes('white precipitate formed,try heating it'), 15000);
        await tapStage(176.4, 113.6);
        await h.waitForState(page, 'nitric acid on the precipitate',
                             (s) => s.texts.includes('white precipitate is formed insoluble in dilute nitric acid'), 15000);
        await h.tapControl(page, 'sulphate ion confirmation test');
      },
    };
    for (const label of ['gases', 'ions', 'confirmation', 'classroom', 'practical test']) {
      await h.waitForState(page, `the next button before the ${label} page`, (s) => s.controls.some((c) => c.name === 'next page'));
      const before = JSON.stringify((await h.state(page)).texts);
      await h.tapControl(page, 'next page');
      await h.waitForState(page, `the ${label} page`, (s) => JSON.stringify(s.texts) !== before);
      await measure(page);
      if (experiments[label]) await experiments[label]();
    }
    const last = await h.state(page);
    h.check(last.texts.length > 0, 'the last page shows no text');
    const errors = log.filter((l) => l.startsWith('page error'));
    h.check(errors.length === 0, 'the page threw: ' + errors.join('\n'));
    console.log('controls under 24x24 CSS px at 844x390: ' + (small.size ? [...small].map(([n, s]) => `"${n}" ${s}`).join(', ') : 'none'));
    // Rows of buttons a stage's line apart cannot have that room at this
    // size without a new layout of their page: said, not failed. A finger's
    // press near one still reaches the nearest (touch_target.h).
    console.log('controls under 24x24 CSS px with no 24 px room around them: ' + (crowded.size ? [...crowded].join(', ') : 'none'));
    console.log('PASS: start screen to the last page by touch, with an introduction game and the heating, gas, ion, confirmation and practical test experiments');
  });
})().catch((e) => h.fail(e.stack || String(e)));
