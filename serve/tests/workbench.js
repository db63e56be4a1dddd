'use strict';
// Drives headless Chromium through the plan workbench as a technician
// would: a plan pasted, the fit read, LX-27 chosen on a band and its job
// sheet downloaded; a UHF plan, KARVON chosen and its EPROM downloaded; the
// EPROM dropped back on the page; the plan kept across a reload; a plan
// typed with the keyboard alone; and the page on a tablet in both
// orientations, by touch.
//   node workbench.js URL OUT_DIR [SCREENSHOT.png]
// URL is the page's address with the token (/plan?token=...). Writes
// OUT_DIR/plan-vhf.csv, jobsheet.html, plan-uhf.csv, eprom.bin.
const fs = require('fs');
const path = require('path');
const { fail, launch } = require('./page.js');

const [url, outDir, screenshot] = process.argv.slice(2);
const vhf = 'rx,tx\n145000,145600\n146500\n147012.5\n';
const uhf = 'Location,Name,Frequency,Duplex,Offset\n1,Cerro,450.000000,,\n2,Enlace,460.000000,+,5.000000\n';

async function waitChecked(page) {
  // Until the page's last change has been answered.
  await page.waitForFunction(() => window.zolanPlanChecked !== undefined);
  await page.waitForTimeout(50);
  await page.waitForLoadState('networkidle');
}

async function fitRows(page) {
  return page.$$eval('#tabla-ajuste tbody tr', (trs) => trs.map((tr) => tr.innerText));
}

async function download(page, linkText, file) {
  const [d] = await Promise.all([page.waitForEvent('download'),
                                 page.getByRole('link', { name: linkText, exact: true }).click()]);
  await d.saveAs(path.join(outDir, file));
}

async function usePlan(page, text) {
  await page.fill('#texto-plan', text);
  await page.click('#usar-texto');
  await page.waitForFunction((n) => document.querySelectorAll('#tabla-plan tbody tr').length === n,
                             text.trim().split('\n').length - 1);
  await waitChecked(page);
}

async function desktop(browser) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.zolanPlan !== undefined);

  await usePlan(page, vhf);
  const fits = await fitRows(page);
  if (!fits.some((r) => r.startsWith('LX-27') && r.includes('Sí'))) fail('no LX-27 carries the VHF plan\n' + fits.join('\n'));
  if (!fits.some((r) => r.startsWith('KARVON 5913') && r.includes('No'))) fail('KARVON 5913 carries VHF?\n' + fits.join('\n'));
  await page.getByRole('button', { name: 'Elegir LX-27, paso 10 kHz, banda 1' }).click();
  await page.waitForSelector('#tabla-resultado tbody tr');
  await waitChecked(page);
  const refused = await page.$$eval('#tabla-plan .rechazo', (tds) => tds.map((t) => t.textContent));
  if (refused.length !== 1) fail('LX-27 10: expected one row refused, saw ' + JSON.stringify(refused));
  await download(page, 'El plan como CSV de CHIRP', 'plan-vhf.csv');
  await download(page, 'Hoja de trabajo (HTML)', 'jobsheet.html');

  await usePlan(page, uhf);
  await page.getByRole('button', { name: 'Elegir KARVON 5913, paso 12.5 kHz' }).click();
  await page.waitForSelector('#tabla-eprom tbody tr');
  await waitChecked(page);
  const names = await page.$$eval('#tabla-plan input[data-field="name"]', (is) => is.map((i) => i.value));
  if (names.join('|') !== 'Cerro|Enlace') fail('CHIRP names not read: ' + names.join('|'));
  await download(page, 'El plan como CSV de CHIRP', 'plan-uhf.csv');
  await download(page, 'La EPROM (.bin)', 'eprom.bin');
  if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });

  // The EPROM dropped on the page: its channels become the plan.
  await page.click('#vaciar');
  const bytes = [...fs.readFileSync(path.join(outDir, 'eprom.bin'))];
  await page.evaluate((b) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(b)], 'DATOS.bin'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
  }, bytes);
  await page.waitForFunction(() => /EPROM DATOS.bin: 2 canales/.test(document.getElementById('aviso-plan').textContent));
  const rx = await page.$$eval('#tabla-plan input[data-field="rx"]', (is) => is.map((i) => i.value));
  if (rx.join('|') !== '450000|460000') fail('decoded plan: ' + rx.join('|'));
  await context.close();
}

// The plan comes back after a reload, as it was; emptied, it does not.
async function keptAcrossVisits(browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.zolanPlan !== undefined);
  await usePlan(page, uhf);
  await page.fill('#tabla-plan input[data-row="1"][data-field="name"]', 'Enlace Ñ');
  await page.reload();
  await page.waitForFunction(() => window.zolanPlan !== undefined);
  const table = () => page.$$eval('#tabla-plan tbody tr', (trs) => trs.map((tr) =>
    [...tr.querySelectorAll('input')].map((i) => i.value).join('|')));
  const back = (await table()).join('\n');
  if (back !== 'Cerro|450000|\nEnlace Ñ|460000|465000') fail('after a reload the plan is\n' + back);
  const said = await page.textContent('#aviso-plan');
  if (said !== 'El plan de la última visita: 2 canales.') fail('after a reload the page says ' + said);
  await page.click('#vaciar');
  await page.reload();
  await page.waitForFunction(() => window.zolanPlan !== undefined);
  const emptied = (await table()).join('\n');
  if (emptied !== '||') fail('emptied, the plan came back:\n' + emptied);
  await context.close();
}

// Tab to the first RX cell, type two channels with Enter between them.
async function keyboard(browser) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.zolanPlan !== undefined);
  await page.evaluate(() => document.activeElement.blur());
  for (let i = 0; i < 30; i++) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => document.activeElement.dataset.field || '');
    if (at === 'rx') break;
  }
  await page.keyboard.type('450000');
  await page.keyboard.press('Enter');
  await page.keyboard.type('460000');
  await page.keyboard.press('Tab');
  await page.keyboard.type('465000');
  await page.keyboard.press('ArrowUp');
  const focus = await page.evaluate(() => [document.activeElement.dataset.row, document.activeElement.dataset.field].join());
  if (focus !== '0,tx') fail('ArrowUp went to ' + focus);
  await page.waitForTimeout(300);
  await waitChecked(page);
  const fits = await fitRows(page);
  if (!fits.some((r) => r.startsWith('KARVON 5913') && r.includes('Sí') && r.includes('2 de 2')))
    fail('typed plan not carried by KARVON 5913\n' + fits.join('\n'));
  await context.close();
}

async function tablet(browser, width, height) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 2,
                                             hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.zolanPlan !== undefined);
  await usePlan(page, vhf);
  await page.getByRole('button', { name: 'Elegir LX-27, paso 12.5 kHz, banda 1' }).tap();
  await page.waitForSelector('#tabla-resultado tbody tr');
  await waitChecked(page);
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  if (overflow > 0) fail(width + 'x' + height + ': the page is ' + overflow + ' px too wide');
  const small = await page.$$eval('button, input, a, textarea', (els) => els
    .filter((e) => e.offsetParent !== null)
    .map((e) => [e.textContent || e.getAttribute('aria-label') || e.id || e.type, e.getBoundingClientRect().height])
    .filter(([, h]) => h < 40));
  if (small.length) fail(width + 'x' + height + ': controls under 40 px: ' + JSON.stringify(small.slice(0, 5)));
  await context.close();
}

(async () => {
  const browser = await launch();
  try {
    await desktop(browser);
    await keptAcrossVisits(browser);
    await keyboard(browser);
    await tablet(browser, 768, 1024);
    await tablet(browser, 1024, 768);
  } finally {
    await browser.close();
  }
})().catch((e) => fail(e.stack || String(e)));
