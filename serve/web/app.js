'use strict';
// One browser tab, one console: the terminal component shows what the
// launcher writes, every key goes back to it, tones sound here, and the
// session's files are listed for download, also after its run ended.
(function () {
  // The 16 PC colours, in the terminal's ANSI order.
  const pc = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, screenReaderMode: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace', fontSize: 16,
    lineHeight: 1, drawBoldTextInBrightColors: true, macOptionIsMeta: true,
    theme: Object.assign({ background: pc.black, foreground: pc.white, cursor: pc.white }, pc),
  });
  const consola = document.getElementById('consola');
  // The page size the console was last fitted to; a touch screen's page
  // is fitted to its height too.
  let fittedWidth = 0, fittedHeight = 0;
  const touch = window.matchMedia('(pointer: coarse)').matches;
  term.open(consola);
  // Drawn on a canvas: the shade and line characters fill their cells
  // exactly, where a font's glyphs leave thin stripes between the rows.
  term.loadAddon(new CanvasAddon.CanvasAddon());
  let aligned = 0; // the pixel ratio the console was last put on device pixels at
  fit();
  window.addEventListener('resize', fit);
  // The component sizes its canvases again of its own accord (a font that
  // loaded late): they are shown at their device size again.
  term.onRender(showAtDeviceSize);
  term.focus();
  window.zolanTerminal = term; // for whoever reads the screen from the page

  const estado = document.getElementById('estado');
  const lista = document.getElementById('archivos');
  const encoder = new TextEncoder();
  let ws = null;
  let session = '';
  let files = [];
  // Why the socket is gone, when the page knows better than "closed".
  let over = '';

  term.onData((d) => sendKeys(encoder.encode(d)));
  term.onBinary((d) => sendKeys(Uint8Array.from(d, (c) => c.charCodeAt(0) & 255)));
  acceptSoftKeyboardText();
  bindKeyBar();
  bindControls();
  connect('');

  // A console of its own: the server starts the launcher on the first
  // message, which carries the shell key when the user gave one.
  function connect(shellKey) {
    if (ws) {
      ws.onclose = null;
      ws.close();
    }
    over = '';
    session = '';
    term.reset();
    showPanel('fin', false);
    showPanel('inactividad', false);
    estado.textContent = 'Conectando . . .';
    // Beside the page, wherever a proxy serves it.
    const address = new URL('ws', location.href);
    address.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
    address.search = '';
    const socket = new WebSocket(address.href);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => {
      consola.dataset.conexion = 'abierta';
      estado.textContent = 'Conectado.';
      const open = { type: 'open' };
      if (shellKey) open.shell_key = shellKey;
      socket.send(JSON.stringify(open));
    };
    socket.onclose = () => {
      consola.dataset.conexion = 'cerrada';
      stopAudio();
      showPanel('inactividad', false);
      if (over) return;
      estado.textContent = 'Conexión cerrada: los archivos de la sesión ya no se pueden descargar.';
      showPanel('fin', true, 'Abrir una consola nueva');
    };
    socket.onmessage = (e) => {
      if (typeof e.data !== 'string') {
        term.write(new Uint8Array(e.data));
        return;
      }
      onMessage(JSON.parse(e.data));
    };
    ws = socket;
  }

  function onMessage(m) {
    if (m.type === 'hello') {
      session = m.session;
      estado.textContent = m.shell ? 'Sesión abierta, con el shell.' : 'Sesión abierta.';
      showPanel('fin', false);
    } else if (m.type === 'files') {
      files = m.files;
      showFiles();
    } else if (m.type === 'earlier') {
      showEarlier(m.sessions);
    } else if (m.type === 'tone') {
      playTones(m.events);
    } else if (m.type === 'end' && m.server === 'stopped') {
      // The socket closes next: what the user can do stays, not "closed".
      over = 'stopped';
      showPanel('inactividad', false);
      estado.textContent = (m.reason || 'El servidor se detuvo.') +
          ' Cuando vuelva a estar en marcha, abra una consola nueva o recargue la página.';
      showPanel('fin', true, 'Abrir una consola nueva');
    } else if (m.type === 'end') {
      // The socket stays, and with it the files; the launcher can start again.
      showPanel('inactividad', false);
      estado.textContent = m.reason || 'La sesión terminó.';
      showPanel('fin', true, 'Empezar de nuevo');
    } else if (m.type === 'idle') {
      document.getElementById('inactividad-texto').textContent =
          'La sesión se cerrará por inactividad en ' + m.seconds +
          ' segundos, y con ella sus archivos. Descárguelos o siga trabajando.';
      showPanel('inactividad', true);
      showFiles();
    } else if (m.type === 'refused') {
      over = 'refused';
      estado.textContent = 'El servidor no abrió la consola.';
      showNotice(m.reason);
      showPanel('fin', true, 'Probar de nuevo');
    } else if (m.type === 'notice') {
      showNotice(m.text);
    }
  }

  function sendKeys(bytes) {
    startAudio();
    if (!ws || ws.readyState !== WebSocket.OPEN) return;
    ws.send(bytes);
    showPanel('inactividad', false); // a key is as good as "seguir" to the server
  }
  function sendMessage(m) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(m));
  }

  // The panels below the console: "fin" (a button that starts again, its
  // label said by the case), "inactividad" (the idle warning), "aviso" (what
  // the server said, until the user closes it).
  function showPanel(id, shown, label) {
    const panel = document.getElementById(id);
    panel.hidden = !shown;
    if (label) panel.querySelector('button').textContent = label;
  }
  function showNotice(text) {
    document.getElementById('aviso-texto').textContent = text;
    showPanel('aviso', true);
  }

  function bindControls() {
    document.getElementById('de-nuevo').addEventListener('click', () => {
      if (ws && ws.readyState === WebSocket.OPEN && !over) {
        term.reset();
        sendMessage({ type: 'restart' });
      } else {
        connect('');
      }
      term.focus();
    });
    document.getElementById('seguir').addEventListener('click', () => {
      sendMessage({ type: 'alive' });
      showPanel('inactividad', false);
      term.focus();
    });
    document.getElementById('aviso-cerrar').addEventListener('click', () => {
      showPanel('aviso', false);
      term.focus();
    });
    // The shell key opens a console of its own: the server decides on the
    // first message whether the session has the shell.
    document.getElementById('shell').addEventListener('submit', (e) => {
      e.preventDefault();
      const input = document.getElementById('clave-shell');
      const key = input.value;
      input.value = '';
      document.getElementById('pedir-shell').open = false;
      connect(key);
      term.focus();
    });
  }

  // The list below the console, and the same links in the idle warning.
  function showFiles() {
    const lists = [lista];
    if (!document.getElementById('inactividad').hidden)
      lists.push(document.getElementById('inactividad-archivos'));
    for (const list of lists) {
      list.replaceChildren();
      if (!files.length) {
        const li = document.createElement('li');
        li.className = 'nada';
        li.textContent = 'Ninguno todavía.';
        list.append(li);
      }
      for (const f of files) {
        const li = document.createElement('li');
        const a = document.createElement('a');
        a.href = 'files/' + encodeURIComponent(session) + '/' + encodeURIComponent(f.name);
        a.download = f.name;
        a.textContent = f.name;
        li.append(a, ' (' + f.size + ' bytes)');
        list.append(li);
      }
    }
  }

  // What this browser's earlier tabs left, where the server keeps it.
  function showEarlier(sessions) {
    const list = document.getElementById('archivos-anteriores');
    list.replaceChildren();
    for (const s of sessions) {
      for (const f of s.files) {
        const li = document.createElement('li');
        const a = document.createElement('a');
        a.href = 'files/' + encodeURIComponent(s.session) + '/' + encodeURIComponent(f.name);
        a.download = f.name;
        a.textContent = f.name;
        li.append(a, ' (' + f.size + ' bytes)');
        list.append(li);
      }
    }
    document.getElementById('anteriores').hidden = !list.children.length;
  }

  // The console as large as the screen allows (on a desktop, up to the 16 px
  // font), with its key bar: below it, or beside it on a screen held
  // sideways whose height is short, so that neither needs a scroll. Its
  // cells are a whole number of device pixels, the canvas is shown at
  // exactly its device size and starts on a device pixel, at every pixel
  // ratio: the browser draws it without resampling it (no blur, no
  // stripes in the shades).
  function fit() {
    const width = document.documentElement.clientWidth, height = window.innerHeight;
    // A soft keyboard changes only the height: the console stays as it is.
    if (width === fittedWidth && (!touch || height <= fittedHeight)) return;
    fittedWidth = width;
    fittedHeight = height;
    const sideways = touch && width > height && height < 600;
    document.body.classList.toggle('apaisado', sideways);
    const dpr = window.devicePixelRatio || 1;
    const style = getComputedStyle(consola);
    const frameX = consola.offsetWidth - consola.clientWidth + parseFloat(style.paddingLeft) +
                   parseFloat(style.paddingRight);
    const frameY = consola.offsetHeight - consola.clientHeight + parseFloat(style.paddingTop) +
                   parseFloat(style.paddingBottom);
    const body = getComputedStyle(document.body);
    const bar = document.getElementById('teclas');
    const roomX = width - frameX - parseFloat(body.marginLeft) - parseFloat(body.marginRight) -
                  (sideways ? bar.offsetWidth + 4 : 0);
    // On a touch screen the console and its bar fit the height too; on a
    // desktop the page may scroll to what lies below.
    const top = consola.getBoundingClientRect().top + window.scrollY - parseFloat(style.marginTop || 0);
    const roomY = touch ? height - top - frameY - parseFloat(body.marginBottom) -
                              (sideways ? 0 : bar.offsetHeight + 4)
                        : Infinity;
    const fits = (d) => d.device.cell.width * term.cols / dpr <= roomX &&
                        d.device.cell.height * term.rows / dpr <= roomY;
    term.options.lineHeight = 1;
    let size = touch ? 64 : 16;
    setFontSize(size);
    const first = cells();
    size *= Math.min(1, roomX / (first.device.cell.width * term.cols / dpr),
                     roomY / (first.device.cell.height * term.rows / dpr));
    for (let i = 0; i < 400 && size > 4; ++i, size -= 0.05) {
      setFontSize(size);
      if (fits(cells())) break;
    }
    // Rows of whole device pixels: the line height rounds the glyph's up.
    const charHeight = cells().device.char.height;
    term.options.lineHeight = (charHeight + 0.5) / charHeight;
    if (!fits(cells())) setFontSize(size - 0.5);
    showAtDeviceSize();
  }
  // The terminal component gives its canvases a size in whole CSS pixels,
  // which at a ratio such as 1.5 or 2.625 is not the size of its cells'
  // grid in device pixels: they are given exactly that (the renderer then
  // finds its canvas that size on the screen), and moved onto a device
  // pixel.
  function showAtDeviceSize() {
    const dpr = window.devicePixelRatio || 1;
    const d = cells();
    const width = d.device.cell.width * term.cols / dpr;
    const height = d.device.cell.height * term.rows / dpr;
    if (d.css.canvas.width === width && d.css.canvas.height === height && aligned === dpr) return;
    d.css.canvas.width = width;
    d.css.canvas.height = height;
    d.css.cell.width = width / term.cols;
    d.css.cell.height = height / term.rows;
    for (const e of consola.querySelectorAll('.xterm-screen, .xterm-screen canvas')) {
      e.style.width = width + 'px';
      e.style.height = height + 'px';
    }
    aligned = dpr;
    // Moved, not laid out anew: less than a pixel, and nothing else shifts.
    consola.style.left = consola.style.top = '0px';
    const r = consola.querySelector('.xterm-screen').getBoundingClientRect();
    const snap = (v) => (Math.ceil(v * dpr - 0.01) - v * dpr) / dpr;
    consola.style.left = snap(r.left + window.scrollX) + 'px';
    consola.style.top = snap(r.top + window.scrollY) + 'px';
  }
  function setFontSize(size) {
    term.options.fontSize = Math.round(size * 100) / 100;
  }
  // The renderer's own measure of the cells (CSS and device pixels), where
  // the component's version that package-lock.json pins keeps it.
  function cells() {
    return term._core._renderService.dimensions;
  }

  // What a soft keyboard types without a key event of its own (a word or a
  // number committed at once, dictation): the terminal component takes such
  // text only outside its screen reader mode, so it is sent here, as the
  // component itself would send it. Text that follows a key event is the
  // component's (a physical key, or the 229 "composing" key of a phone).
  function acceptSoftKeyboardText() {
    const input = term.textarea;
    let keyDown = false;
    input.addEventListener('keydown', () => { keyDown = true; }, true);
    input.addEventListener('keyup', () => { keyDown = false; }, true);
    input.addEventListener('input', (e) => {
      if (e.inputType === 'insertText' && e.data && !e.isComposing && !keyDown) {
        sendKeys(encoder.encode(e.data));
      }
    });
  }

  // The key bar: each button is a key event of its own key given to the
  // terminal component, which sends what it sends for the physical key (the
  // arrows as the program's cursor mode wants them). A tap leaves the focus
  // on the console, so the device's keyboard opens, or stays open, for the
  // digits and letters.
  function bindKeyBar() {
    for (const button of document.querySelectorAll('#teclas button')) {
      // Lit while the finger or the mouse button is down (a browser's own
      // :active can stay on a tapped button).
      const lit = (on) => button.classList.toggle('pulsada', on);
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        lit(true);
      });
      for (const type of ['pointerup', 'pointercancel', 'pointerleave'])
        button.addEventListener(type, () => lit(false));
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.addEventListener('click', () => pressKey(button.dataset.key, +button.dataset.code));
    }
    consola.addEventListener('click', () => term.focus());
  }
  function pressKey(key, keyCode) {
    term.focus();
    for (const type of ['keydown', 'keyup']) {
      const e = new KeyboardEvent(type, { key, code: key, keyCode, which: keyCode, bubbles: true,
                                          cancelable: true });
      // Not every browser takes keyCode from the event's init.
      if (e.keyCode !== keyCode) Object.defineProperty(e, 'keyCode', { value: keyCode });
      term.textarea.dispatchEvent(e);
    }
  }

  // Tones: one square wave whose frequency and level follow the programs'
  // calls. Each call is placed after the pauses reported before it; a
  // frequency set with no pause between gets 0.1 ms, as a sweep has it.
  let audio = null, osc = null, level = null, at = 0;
  function startAudio() {
    if (!audio) {
      try {
        audio = new AudioContext();
      } catch (err) {
        return;
      }
      osc = audio.createOscillator();
      osc.type = 'square';
      level = audio.createGain();
      level.gain.value = 0;
      osc.connect(level).connect(audio.destination);
      osc.start();
    }
    if (audio.state === 'suspended') audio.resume();
  }
  function stopAudio() {
    if (audio) level.gain.setValueAtTime(0, audio.currentTime);
  }
  function playTones(events) {
    if (!audio) return;
    const now = audio.currentTime + 0.02;
    // What arrives late is played at once, not queued behind the past.
    if (at < now || at > now + 2) at = now;
    for (const [kind, value] of events) {
      if (kind === 's') {
        osc.frequency.setValueAtTime(Math.min(Math.max(value, 1), 20000), at);
        level.gain.setValueAtTime(0.06, at);
        at += 0.0001;
      } else if (kind === 'n') {
        level.gain.setValueAtTime(0, at);
      } else if (kind === 'p') {
        at += value / 1e6;
      }
    }
  }
})();
