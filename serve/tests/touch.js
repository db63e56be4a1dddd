'use strict';
// The page on a touch screen, in headless Chromium with touch emulated: a
// tablet in portrait (768x1024), a phone (390x844) and the same phone held
// sideways (844x390), a large tablet (1366x1024), at twice the pixel
// density and at the ratios phones have (1.5, 2.25, 2.625).
//   node touch.js URL [PICTURE.png]
// Each keeps the console and its key bar inside the screen with crisp
// cells (the bar beside the console on the phone held sideways, the
// console as wide as the large tablet), and, at the first two sizes, goes
// through the LX-27 menus with the key bar and the soft keyboard alone.
// At the tablet's size, first, every key of the bar sends what the
// physical key sends. Exit code 0 when all held. PICTURE: the tablet's
// page with the calculator's result, for the README.
const { fail, launch, screen, waitFor, toMainMenu } = require('./page.js');

const [url, picture] = process.argv.slice(2);
const sizes = [{ width: 768, height: 1024 }, { width: 390, height: 844 }];
const sideways = { width: 844, height: 390 };
const large = { width: 1366, height: 1024 };
let kDensity = 2;

function touchContext(browser, viewport) {
  return browser.newContext({ viewport, deviceScaleFactor: kDensity, isMobile: true, hasTouch: true });
}

async function openPage(context) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.zolanTerminal !== undefined);
  return page;
}

const consoleHasFocus = (page) =>
  page.evaluate(() => document.activeElement === window.zolanTerminal.textarea);

// A tap on each key of the bar against a tap-free press of the same key,
// through a stand-in for the server that keeps what the page sends: the
// same bytes, in the cursor mode a program starts in and in the one a
// program can ask for. Each tap leaves the soft keyboard's focus on the
// console, and so does a tap on the console.
async function keyBarSendsThePhysicalKeys(browser) {
  const context = await touchContext(browser, sizes[0]);
  let sent = [];
  let server = null;
  await context.routeWebSocket((u) => u.pathname === '/ws', (ws) => {
    server = ws;
    ws.onMessage((m) => sent.push(Buffer.from(m).toString('latin1')));
    ws.send(JSON.stringify({ type: 'hello', session: 'prueba', shell: false, idle_seconds: 60 }));
  });
  const page = await openPage(context);
  const keys = await page.locator('#teclas button').evaluateAll((bs) => bs.map((b) => b.dataset.key));
  for (const want of ['F1', 'F10', 'Escape', 'Enter', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
                      'ArrowRight', 'Backspace'])
    if (!keys.includes(want)) fail('no key ' + want + ' on the bar: ' + keys);
  const bytesOf = async (action) => {
    sent = [];
    await action();
    await page.waitForFunction(() => true); // the page's handlers have run
    for (let i = 0; i < 50 && !sent.length; ++i) await page.waitForTimeout(20);
    return sent.join('');
  };
  for (const mode of ['normal', 'application']) {
    if (mode === 'application') {
      server.send(Buffer.from('\x1b[?1h')); // the cursor keys' application mode
      await page.waitForTimeout(100);
    }
    for (const key of keys) {
      const button = page.locator(`#teclas button[data-key="${key}"]`);
      const tapped = await bytesOf(() => button.tap());
      if (!(await consoleHasFocus(page))) fail('a tap on ' + key + ' took the focus off the console');
      const pressed = await bytesOf(() => page.keyboard.press(key));
      if (!tapped || tapped !== pressed)
        fail(`${key} (${mode}): the bar sent ${JSON.stringify(tapped)}, the key ${JSON.stringify(pressed)}`);
    }
  }
  await page.evaluate(() => document.activeElement.blur());
  await page.locator('#consola').tap();
  if (!(await consoleHasFocus(page))) fail('a tap on the console leaves it without the focus');
  await context.close();
}

// The page is no wider than the screen, the console takes most of it, and
// each shade cell (the menus' background) is drawn crisp: two colours only
// (no blur) and no row of device pixels without the shade (no stripe).
async function fitsAndIsCrisp(page, viewport) {
  const at = `at ${viewport.width}x${viewport.height}, ${kDensity} dppx,`;
  const box = await page.locator('#consola .xterm-screen').boundingBox();
  const bar = await page.locator('#teclas').boundingBox();
  const scroll = await page.evaluate(() => document.documentElement.scrollWidth);
  const beside = viewport.width > viewport.height && viewport.height < 600;
  // The console and the bar inside the screen, neither needing a scroll;
  // the console as wide as the screen lets it, or as high.
  const inside = (b) => b.x >= 0 && b.y >= 0 && b.x + b.width <= viewport.width + 0.01 &&
                        b.y + b.height <= viewport.height + 0.01;
  if (scroll > viewport.width || !inside(box) || !inside(bar) ||
      (box.width < 0.8 * viewport.width && box.height < 0.85 * viewport.height))
    fail(`${at} the console is at ${JSON.stringify(box)}, its bar at ${JSON.stringify(bar)}, the page ${scroll} wide`);
  if (beside !== (bar.x >= box.x + box.width))
    fail(`${at} the bar is ${beside ? 'not beside' : 'beside'} the console: ${JSON.stringify(bar)}`);
  const cells = await page.evaluate(() => {
    const b = window.zolanTerminal.buffer.active;
    const at = [];
    for (let y = 0; y < 25; ++y)
      for (let x = 0; x < 80; ++x)
        if (b.getLine(b.viewportY + y).getCell(x).getChars() === '▓') at.push([x, y]);
    return at;
  });
  if (cells.length < 100) fail('too few shade cells to look at:\n' + (await screen(page)));
  // It starts and ends on whole device pixels, or it would be resampled.
  const whole = (v) => Math.abs(v * kDensity - Math.round(v * kDensity)) < 0.05;
  if (![box.x, box.y, box.width, box.height].every(whole))
    fail(`${at} the console's screen is at ${JSON.stringify(box)}`);
  // Taken at whole CSS pixels around it: the screen's cells start that many
  // device pixels in.
  const clip = { x: Math.floor(box.x), y: Math.floor(box.y) };
  clip.width = Math.ceil(box.x + box.width) - clip.x;
  clip.height = Math.ceil(box.y + box.height) - clip.y;
  const offset = [Math.round((box.x - clip.x) * kDensity), Math.round((box.y - clip.y) * kDensity)];
  const png = await page.screenshot({ clip });
  // The cells' device size, as the renderer drew them; the picture, taken at
  // device pixels of the screen's position, may hold one more at an edge.
  const cell = await page.evaluate(() => window.zolanTerminal._core._renderService.dimensions.device.cell);
  const scratch = await page.context().newPage();
  const faults = await scratch.evaluate(async ({ png, cells, cell, offset }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const w = cell.width, h = cell.height;
    if (w !== Math.floor(w) || h !== Math.floor(h) || img.naturalWidth < offset[0] + 80 * w ||
        img.naturalHeight < offset[1] + 25 * h)
      return [`cells of ${w}x${h} device pixels in a picture ${img.naturalWidth}x${img.naturalHeight}`];
    const faults = [];
    for (const [x, y] of cells) {
      const data = ctx.getImageData(offset[0] + x * w, offset[1] + y * h, w, h).data;
      const colour = (i) => (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      const count = new Map();
      for (let i = 0; i < data.length; i += 4) count.set(colour(i), (count.get(colour(i)) || 0) + 1);
      if (count.size !== 2) {
        faults.push(`cell ${x},${y}: ${count.size} colours`);
        continue;
      }
      const shade = [...count].sort((a, b) => b[1] - a[1])[0][0];
      for (let row = 0; row < h; ++row) {
        let seen = false;
        for (let col = 0; col < w; ++col) seen = seen || colour((row * w + col) * 4) === shade;
        if (!seen) faults.push(`cell ${x},${y}: device row ${row} without the shade`);
      }
    }
    return faults;
  }, { png: png.toString('base64'), cells, cell, offset });
  await scratch.close();
  if (faults.length) fail(`${at}\n` + faults.slice(0, 10).join('\n'));
}

// Taps on the console and the bar, text from the soft keyboard (committed
// as a phone's keyboard does, without key events): the LX-27 calculator
// through its menu, which answers only to function keys.
async function lx27ByTouch(browser, viewport) {
  const context = await touchContext(browser, viewport);
  const page = await openPage(context);
  const tap = (key) => page.locator(`#teclas button[data-key="${key}"]`).tap();
  const type = (text) => page.keyboard.insertText(text);
  await page.locator('#consola').tap();
  await toMainMenu(page, () => type(' '));
  await fitsAndIsCrisp(page, viewport);
  await tap('ArrowDown');
  await tap('Enter');
  await waitFor(page, 'Presione <SPACE>');
  await type(' ');
  await waitFor(page, 'F1  Cálculo de Cristales y Divisor');
  await tap('F1');
  await waitFor(page, 'Simplex(S) o Duplex(D)');
  await type('S');
  await waitFor(page, 'Pasos de :');
  await tap('ArrowUp');
  await tap('Enter');
  await type('s');
  await waitFor(page, 'Frec.de operación (en Khz)');
  await type('150012.5');
  await tap('Enter');
  await tap('ArrowDown');
  await tap('ArrowDown');
  await tap('Enter');
  const result = await waitFor(page, 'Frec.TX = 150.0125 Mhz');
  if (!result.includes('Frec.RX = 150.0125 Mhz') || !result.includes('TX = 37,0000 Mhz'))
    fail(`at ${viewport.width} px the calculator shows no result\n` + result);
  if (picture && viewport === sizes[0]) await page.screenshot({ path: picture, scale: 'css' });
  await context.close();
}

// The launcher's menu at one size: in and crisp.
async function menuFits(browser, viewport) {
  const context = await touchContext(browser, viewport);
  const page = await openPage(context);
  await page.locator('#consola').tap();
  await toMainMenu(page, () => page.keyboard.insertText(' '));
  await fitsAndIsCrisp(page, viewport);
  await context.close();
}

(async () => {
  // The density is also forced on the browser itself: under the emulated
  // one alone, Chromium reports a canvas's size in device pixels as if in
  // CSS pixels, and the terminal component then draws it at half size.
  for (const density of [2, 1.5, 2.25, 2.625]) {
    kDensity = density;
    const browser = await launch([`--force-device-scale-factor=${kDensity}`]);
    try {
      if (density === 2) {
        await keyBarSendsThePhysicalKeys(browser);
        for (const viewport of sizes) await lx27ByTouch(browser, viewport);
        await menuFits(browser, large);
      } else {
        await menuFits(browser, sizes[1]);
      }
      await menuFits(browser, sideways);
    } finally {
      await browser.close();
    }
  }
})().catch((e) => fail(String(e && e.stack ? e.stack : e)));
