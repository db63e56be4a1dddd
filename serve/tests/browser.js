'use strict';
// Drives a headless Chromium through the page of zolan serve, as a
// technician would: one tab computes an MT-318 channel in calculo, another
// writes a KARVON data file and downloads it, ends its run, downloads the
// file again and starts the run again.
//   node browser.js URL OUT_DIR [SCREENSHOT.png]
// Environment: ZOLAN_PLAYWRIGHT (the playwright-core package folder),
// ZOLAN_CHROMIUM (the browser). Prints "session <id>" for the KARVON tab
// and writes the downloads to OUT_DIR/download.bin and after-end.bin; exit
// code 0 when every step was seen on screen.
const path = require('path');
const { fail, launch, waitFor, toMainMenu, settle } = require('./page.js');

const [url, outDir, screenshot] = process.argv.slice(2);

async function openTab(context) {
  const page = await context.newPage();
  const session = new Promise((resolve) => {
    page.on('websocket', (ws) => {
      ws.on('framereceived', (f) => {
        if (typeof f.payload === 'string' && f.payload.startsWith('{"type":"hello"'))
          resolve(JSON.parse(f.payload).session);
      });
    });
  });
  await page.goto(url);
  await page.waitForFunction(() => window.zolanTerminal !== undefined);
  await page.locator('.xterm').click();
  return { page, session };
}

(async () => {
  const browser = await launch();
  try {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 900, height: 720 } });

    // Tab 1: calculo.
    const calc = await openTab(context);
    const p = calc.page;
    await toMainMenu(p, () => p.keyboard.press('Space'));
    // The screen's text is in the page itself, not only painted.
    await p.locator('.xterm-accessibility-tree', { hasText: 'MAIN MENU' }).waitFor({ timeout: 5000 })
        .catch(() => fail('the page holds no screen text'));
    // "Móbil  MT-318" by the arrows, as the terminal sends them.
    await p.keyboard.press('ArrowDown');
    await p.keyboard.press('ArrowDown');
    await p.keyboard.press('ArrowDown');
    await p.keyboard.press('ArrowUp');
    await p.keyboard.press('Enter');
    await waitFor(p, 'Presione <SPACE>');
    await p.keyboard.press('Space');
    await waitFor(p, 'Cálculo de Diodos');
    await p.keyboard.press('Enter');
    await waitFor(p, 'Modo Operación');
    await p.keyboard.press('Enter');
    await waitFor(p, 'Frecuencia de Operación');
    await p.keyboard.type('145005');
    await p.keyboard.press('Enter');
    const result = await waitFor(p, 'Frec.de TX = 145.005 Mhz');
    if (!result.includes('Frec.de RX = 145.005 Mhz') || !result.includes('Nt8=0'))
      fail('calculo shows no result\n' + result);

    // Tab 2: a KARVON data file, then its download.
    const karvon = await openTab(context);
    const k = karvon.page;
    await toMainMenu(k, () => k.keyboard.press('Space'));
    await k.keyboard.press('k');
    await waitFor(k, 'KARVON 5913  UHF 400-512 Mhz');
    await k.keyboard.press('Enter');
    await waitFor(k, 'CUANTOS CANALES');
    await k.keyboard.type('1');
    await k.keyboard.press('Enter');
    await waitFor(k, 'Separación mín. entre Canales');
    await k.keyboard.press('Enter');
    await waitFor(k, 'Son estos datos correctos');
    await k.keyboard.press('s');
    await waitFor(k, 'SIMPLEX  presione <S>');
    await k.keyboard.press('s');
    await waitFor(k, 'FREQ.DE OPERACION CH1');
    await k.keyboard.type('450000');
    await k.keyboard.press('Enter');
    await waitFor(k, 'Frec. de RX = 450.0000 Mhz');
    await k.keyboard.press('Enter');
    await waitFor(k, 'Desea crear un archivo');
    await k.keyboard.press('s');
    await waitFor(k, 'Ingrese el nombre del archivo');
    await k.keyboard.type('DATOS');
    await k.keyboard.press('Enter');
    await waitFor(k, 'Es un nuevo archivo');
    await k.keyboard.press('s');
    await waitFor(k, 'presione < S >');
    await k.keyboard.press('s');
    await waitFor(k, '----> OK !');
    const link = k.locator('#archivos a', { hasText: 'DATOS' });
    await link.waitFor({ timeout: 15000 });
    const [download] = await Promise.all([k.waitForEvent('download'), link.click()]);
    await download.saveAs(path.join(outDir, 'download.bin'));
    console.log('session ' + (await karvon.session));

    // The KARVON tab back at its menu, its data file listed below.
    await k.locator('.xterm').click();
    await k.keyboard.press('Space');
    await settle(k);
    if (screenshot) {
      await k.bringToFront();
      await k.locator('main').screenshot({ path: screenshot });
    }

    // The end of the run keeps the file, downloadable; the run starts again
    // in the same tab.
    await waitFor(k, 'Salir del Programa');
    await k.keyboard.press('ArrowUp');
    await k.keyboard.press('Enter');
    await waitFor(k, 'MAIN MENU');
    await k.keyboard.press('f');
    await waitFor(k, 'Está seguro (s/n)?');
    await k.keyboard.press('s');
    const again = k.locator('#de-nuevo', { hasText: 'Empezar de nuevo' });
    await again.waitFor({ timeout: 15000 });
    const [late] = await Promise.all([k.waitForEvent('download'), link.click()]);
    await late.saveAs(path.join(outDir, 'after-end.bin'));
    await again.click();
    await toMainMenu(k, () => k.keyboard.press('Space'));
    await context.close();
  } finally {
    await browser.close();
  }
})().catch((e) => fail(String(e && e.stack ? e.stack : e)));
