'use strict';
// What the browser tests share: starting headless Chromium, reading the
// console's 25 lines from the page, waiting for a text on them.
// Environment: ZOLAN_PLAYWRIGHT (the playwright-core package folder),
// ZOLAN_CHROMIUM (the browser).
const { chromium } = require(process.env.ZOLAN_PLAYWRIGHT);

function fail(msg) {
  console.error(msg);
  process.exit(1);
}

// extraArgs: more command-line flags for the browser.
function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.ZOLAN_CHROMIUM,
    headless: true,
    chromiumSandbox: typeof process.getuid === 'function' && process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'].concat(extraArgs),
  });
}

// The 25 lines of the terminal component's buffer.
async function screen(page) {
  return page.evaluate(() => {
    const b = window.zolanTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < 25; ++y) lines.push(b.getLine(b.viewportY + y).translateToString(true));
    return lines.join('\n');
  });
}

async function waitFor(page, text, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const s = await screen(page);
    if (s.includes(text)) return s;
    if (Date.now() > end) fail('not on screen: ' + text + '\n' + s);
    await page.waitForTimeout(50);
  }
}

// Past the presentation program the launcher starts first; next() is one
// key that moves it on.
async function toMainMenu(page, next) {
  for (let i = 0; i < 40; ++i) {
    if ((await screen(page)).includes('MAIN MENU')) return;
    await next();
    await page.waitForTimeout(250);
  }
  fail('no main menu\n' + (await screen(page)));
}

// Until the screen stops changing.
async function settle(page) {
  let last = '';
  for (let i = 0; i < 40; ++i) {
    await page.waitForTimeout(100);
    const s = await screen(page);
    if (s === last) return;
    last = s;
  }
}

module.exports = { fail, launch, screen, waitFor, toMainMenu, settle };
