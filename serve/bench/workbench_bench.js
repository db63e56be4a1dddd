'use strict';
// The plan workbench's page in headless Chromium: a 200-row plan with a
// radio chosen, then one keystroke at a time in its middle row, each timed
// from the key to the moment the page has every answer drawn (the fit, the
// rows' checks, the radio's table).
//   node workbench_bench.js URL      (URL: /plan?token=...)
// Prints one JSON line: {"rows":200,"keys":N,"ms_p50":..,"ms_p90":..,"ms_max":..,
// "work_ms_p50":..,"work_ms_max":..}: the key to every answer drawn, and of
// that the page's own work (reading and drawing the answers).
const { fail, launch } = require('../tests/page.js');

const url = process.argv[2];

(async () => {
  const browser = await launch();
  try {
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.zolanPlan !== undefined);
    let plan = 'rx,tx\n';
    for (let i = 0; i < 200; i++) plan += (145000 + (i % 160) * 12.5) + ',' + (145600 + (i % 160) * 12.5) + '\n';
    await page.fill('#texto-plan', plan);
    await page.click('#usar-texto');
    await page.waitForFunction(() => document.querySelectorAll('#tabla-plan tbody tr').length === 200);
    await page.getByRole('button', { name: 'Elegir LX-27, paso 12.5 kHz, banda 1' }).click();
    await page.waitForSelector('#tabla-resultado tbody tr');
    await page.waitForLoadState('networkidle');
    const cell = page.locator('#tabla-plan input[data-row="100"][data-field="name"]');
    await cell.click();
    const times = [], work = [];
    for (let k = 0; k < 30; k++) {
      const before = await page.evaluate(() => window.zolanPlanChecked);
      await page.keyboard.press(k % 2 ? 'Backspace' : 'x');
      await page.waitForFunction((b) => window.zolanPlanChecked > b, before);
      times.push(await page.evaluate(() => window.zolanPlanCheckMs));
      work.push(await page.evaluate(() => window.zolanPlanWorkMs));
    }
    times.sort((a, b) => a - b);
    work.sort((a, b) => a - b);
    const at = (v, p) => v[Math.min(v.length - 1, Math.floor(p * v.length))];
    console.log(JSON.stringify({ rows: 200, keys: times.length, ms_p50: at(times, 0.5),
                                 ms_p90: at(times, 0.9), ms_max: times[times.length - 1],
                                 work_ms_p50: at(work, 0.5), work_ms_max: work[work.length - 1] }));
  } finally {
    await browser.close();
  }
})().catch((e) => fail(e.stack || String(e)));
