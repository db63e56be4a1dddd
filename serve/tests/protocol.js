'use strict';
// The page's side of zolan serve's protocol, in headless Chromium against a
// stand-in for the server: the page's files are answered from the source
// tree, and the WebSocket by this script, which sends what a server sends
// and checks what the page sends back and shows.
//   node protocol.js WEB_DIR XTERM_JS
// WEB_DIR: the page's folder (zolan/serve/web); XTERM_JS: the terminal
// component as the build bundles it. Exit code 0 when all held.
const fs = require('fs');
const path = require('path');
const { fail, launch } = require('./page.js');

const [webDir, xtermJs] = process.argv.slice(2);
const origin = 'http://zolan.prueba';
const files = {
  '/': ['text/html', path.join(webDir, 'index.html')],
  '/app.js': ['text/javascript', path.join(webDir, 'app.js')],
  '/app.css': ['text/css', path.join(webDir, 'app.css')],
  '/xterm.js': ['text/javascript', xtermJs],
  '/xterm.css': ['text/css', path.join(webDir, 'node_modules/@xterm/xterm/css/xterm.css')],
};

// The page as a server after the token cookie serves it: at an address
// without the token. Every socket the page opens is kept, with what the
// page sent on it.
async function openPage(context) {
  await context.route(origin + '/**', (route) => {
    const file = files[new URL(route.request().url()).pathname];
    if (!file) return route.fulfill({ status: 404, body: '' });
    route.fulfill({ status: 200, contentType: file[0], body: fs.readFileSync(file[1]) });
  });
  const sockets = [];
  await context.routeWebSocket((u) => u.pathname === '/ws', (ws) => {
    const s = { ws, url: ws.url(), got: [] };
    ws.onMessage((m) => s.got.push(typeof m === 'string' ? JSON.parse(m) : Buffer.from(m)));
    sockets.push(s);
  });
  const page = await context.newPage();
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.zolanTerminal !== undefined);
  return { page, sockets };
}

async function until(page, what, test) {
  for (let i = 0; i < 100; ++i) {
    if (await test()) return;
    await page.waitForTimeout(20);
  }
  fail('never: ' + what);
}

const shown = (page, id) => page.locator('#' + id).isVisible();
const textOf = (page, id) => page.locator('#' + id).innerText();
const send = (s, m) => s.ws.send(JSON.stringify(m));

(async () => {
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 900, height: 900 } });
    const { page, sockets } = await openPage(context);

    // The first message opens the console, without a shell key; the
    // address of the socket carries no token.
    await until(page, 'a socket with a message', async () => sockets.length && sockets[0].got.length);
    const first = sockets[0];
    if (JSON.stringify(first.got[0]) !== '{"type":"open"}') fail('first: ' + JSON.stringify(first.got));
    if (first.url.includes('token')) fail('the socket is opened at ' + first.url);
    send(first, { type: 'hello', session: 'abc123', shell: false, idle_seconds: 1800 });
    send(first, { type: 'files', files: [{ name: 'DATOS', size: 256 }] });
    await until(page, 'the file listed', async () => (await textOf(page, 'archivos')).includes('DATOS'));
    const href = await page.locator('#archivos a').getAttribute('href');
    if (href !== 'files/abc123/DATOS') fail('the download is at ' + href);

    // Files of earlier sessions of this browser, under their own heading.
    if (await shown(page, 'anteriores')) fail('earlier files shown before any came');
    send(first, { type: 'earlier', sessions: [{ session: 'fed987', files: [{ name: 'PLAN A', size: 9 }] }] });
    await until(page, 'the earlier file', async () => (await shown(page, 'anteriores')) &&
                                                    (await textOf(page, 'anteriores')).includes('PLAN A'));
    const earlier = await page.locator('#archivos-anteriores a').getAttribute('href');
    if (earlier !== 'files/fed987/PLAN%20A') fail('the earlier download is at ' + earlier);

    // The idle warning, with the files; "seguir" says so to the server.
    send(first, { type: 'idle', seconds: 60 });
    await until(page, 'the idle warning', () => shown(page, 'inactividad'));
    const warning = await textOf(page, 'inactividad');
    if (!warning.includes('60 segundos') || !warning.includes('DATOS')) fail('the warning: ' + warning);
    await page.locator('#seguir').click();
    await until(page, '"alive" sent', async () => first.got.some((m) => m.type === 'alive'));
    if (await shown(page, 'inactividad')) fail('the warning stays after "seguir"');

    // A notice stays until it is closed, also past keys typed.
    send(first, { type: 'notice', text: 'Clave del shell incorrecta: la consola se abre sin shell.' });
    await until(page, 'the notice', () => shown(page, 'aviso'));
    await page.locator('#consola').click();
    await page.keyboard.type('x');
    if (!(await shown(page, 'aviso')) || !(await textOf(page, 'aviso')).includes('Clave del shell'))
      fail('the notice went');
    await page.locator('#aviso-cerrar').click();
    if (await shown(page, 'aviso')) fail('the notice does not close');

    // The end of the run keeps the files; "Empezar de nuevo" restarts it
    // on the same socket, and the next hello takes the button away.
    send(first, { type: 'end', reason: 'Fin del programa.' });
    await until(page, 'the way to start again', () => shown(page, 'fin'));
    if (!(await textOf(page, 'estado')).includes('Fin del programa.')) fail('no reason shown');
    if (!(await textOf(page, 'fin')).includes('Empezar de nuevo')) fail(await textOf(page, 'fin'));
    if (!(await textOf(page, 'archivos')).includes('DATOS')) fail('the files went with the end');
    await page.locator('#de-nuevo').click();
    await until(page, '"restart" sent', async () => first.got.some((m) => m.type === 'restart'));
    send(first, { type: 'hello', session: 'abc123', shell: false, idle_seconds: 1800 });
    await until(page, 'the button gone', async () => !(await shown(page, 'fin')));

    // The shell key: a console of its own, the key in its first message.
    await page.locator('#pedir-shell summary').click();
    await page.locator('#clave-shell').fill('s3creta');
    await page.locator('#shell button').click();
    await until(page, 'a second socket', async () => sockets.length === 2 && sockets[1].got.length);
    if (JSON.stringify(sockets[1].got[0]) !== '{"type":"open","shell_key":"s3creta"}')
      fail('with the key: ' + JSON.stringify(sockets[1].got[0]));
    if (await page.locator('#clave-shell').inputValue()) fail('the key stays in the form');

    // A refusal: its reason stays on the page after the socket closed.
    const reason = 'Hay demasiadas sesiones abiertas; pruebe más tarde.';
    send(sockets[1], { type: 'refused', reason });
    await until(page, 'the reason', async () => (await shown(page, 'aviso')) &&
                                                (await textOf(page, 'aviso')).includes(reason));
    await sockets[1].ws.close();
    await page.locator('#consola[data-conexion="cerrada"]').waitFor();
    if (!(await shown(page, 'aviso'))) fail('the reason went with the socket');

    // The server stopping: said as such, with what to do, after the close.
    await page.locator('#aviso-cerrar').click();
    await page.locator('#fin button').click();
    await until(page, 'a third socket', async () => sockets.length === 3 && sockets[2].got.length);
    send(sockets[2], { type: 'hello', session: 'def456', shell: false, idle_seconds: 1800 });
    send(sockets[2], { type: 'end', reason: 'El servidor se detuvo.', server: 'stopped' });
    await until(page, 'the stop told', async () => (await textOf(page, 'estado')).includes('detuvo'));
    await sockets[2].ws.close();
    await page.locator('#consola[data-conexion="cerrada"]').waitFor();
    const stopped = await textOf(page, 'estado');
    if (!stopped.includes('El servidor se detuvo.') || !stopped.includes('consola nueva'))
      fail('after the stop: ' + stopped);
    await context.close();
  } finally {
    await browser.close();
  }
})().catch((e) => fail(String(e && e.stack ? e.stack : e)));
