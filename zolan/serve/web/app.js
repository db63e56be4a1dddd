'use strict';
// One browser tab, one console: the terminal component shows what the
// launcher writes, every key goes back to it, tones sound here, and the
// session's files are listed for download.
(function () {
  const token = new URLSearchParams(location.search).get('token') || '';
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
  term.open(document.getElementById('consola'));
  term.focus();
  window.zolanTerminal = term; // for whoever reads the screen from the page

  const estado = document.getElementById('estado');
  const lista = document.getElementById('archivos');
  let session = '';

  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host +
                           '/ws?token=' + encodeURIComponent(token));
  ws.binaryType = 'arraybuffer';
  const encoder = new TextEncoder();
  const send = (bytes) => { if (ws.readyState === WebSocket.OPEN) ws.send(bytes); };
  term.onData((d) => { startAudio(); send(encoder.encode(d)); });
  term.onBinary((d) => send(Uint8Array.from(d, (c) => c.charCodeAt(0) & 255)));

  ws.onopen = () => { send(JSON.stringify({ type: 'open' })); estado.textContent = 'Conectado.'; };
  ws.onclose = () => {
    if (!estado.dataset.fin) estado.textContent = 'Conexión cerrada.';
    stopAudio();
  };
  ws.onmessage = (e) => {
    if (typeof e.data !== 'string') { term.write(new Uint8Array(e.data)); return; }
    const m = JSON.parse(e.data);
    if (m.type === 'hello') {
      session = m.session;
      estado.textContent = 'Sesión abierta.';
    } else if (m.type === 'files') {
      showFiles(m.files);
    } else if (m.type === 'tone') {
      playTones(m.events);
    } else if (m.type === 'end') {
      estado.dataset.fin = '1';
      estado.textContent = m.reason || 'La sesión terminó.';
    }
  };

  function showFiles(files) {
    lista.replaceChildren();
    if (!files.length) {
      const li = document.createElement('li');
      li.className = 'nada';
      li.textContent = 'Ninguno todavía.';
      lista.append(li);
    }
    for (const f of files) {
      const li = document.createElement('li');
      const a = document.createElement('a');
      a.href = 'files/' + encodeURIComponent(session) + '/' + encodeURIComponent(f.name) +
               '?token=' + encodeURIComponent(token);
      a.download = f.name;
      a.textContent = f.name;
      li.append(a, ' (' + f.size + ' bytes)');
      lista.append(li);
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
