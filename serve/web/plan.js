'use strict';
// The plan workbench: a channel plan typed, pasted, read from a file or
// from an EPROM image; which radios carry it, and for the one chosen what
// to set in it. Every answer comes from the server's API, which answers
// what the command line does: this page computes nothing itself.
(function () {
  const $ = (id) => document.getElementById(id);
  const cuerpo = $('tabla-plan').tBodies[0];
  let rows = [];        // {name, rx, tx} as typed
  let chosen = null;    // the radio chosen from the fit: {family, model, step, band}
  let generation = 0;   // answers to an older plan are dropped
  let busy = false;     // a check is out
  let dirty = false;    // the plan changed since the last check was asked
  let changedAt = 0;    // when the last keystroke came, for the page's own figure
  let fitShown = [];    // the fit as the table shows it, row by row

  // ---- the calls

  function api(path, body) {
    return fetch(path, { method: 'POST', body, credentials: 'same-origin' }).then((r) => {
      if (r.status === 200 || r.status === 422) return r;
      return r.text().then((t) => { throw new Error(t.trim() || ('error ' + r.status)); });
    });
  }
  function jsonLines(text) {
    return text.split('\n').filter((l) => l.trim() !== '').map((l) => JSON.parse(l));
  }

  // ---- the plan as the server reads it

  // A number alone is in kHz, as on the command line; CHIRP's column is in
  // MHz unless it says its unit, so the page says it.
  function frequency(text) {
    const t = text.trim();
    return /^[0-9]+([.,][0-9]+)?$/.test(t) ? t.replace(',', '.') + 'k' : t;
  }
  function quoted(text) {
    return /[",;\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
  }
  function filled(r) { return r.name.trim() !== '' || r.rx.trim() !== '' || r.tx.trim() !== ''; }
  // The rows that are channels, in order, and the plan text made of them.
  function planText() {
    const lines = ['Location,Name,Frequency,Duplex,Offset'];
    rows.filter(filled).forEach((r, i) => {
      const tx = r.tx.trim();
      lines.push([i + 1, quoted(r.name), quoted(frequency(r.rx)), tx ? 'split' : '',
                  tx ? quoted(frequency(tx)) : ''].join(','));
    });
    return lines.join('\n') + '\n';
  }

  // Text in any layout the command line reads becomes rows of the table:
  // the server reads it (one family's answer carries every row as read).
  function loadText(text, what) {
    aviso('Leyendo ' + what + ' . . .');
    return api('api/mt318?format=json', text).then((r) => r.text()).then((t) => {
      rows = jsonLines(t).map((c) => ({
        name: c.name || '',
        rx: c.rx_khz == null ? '' : String(c.rx_khz),
        tx: c.mode === 'duplex' ? String(c.tx_khz) : '',
      }));
      if (rows.length === 0) rows.push({ name: '', rx: '', tx: '' });
      drawRows();
      aviso(what.charAt(0).toUpperCase() + what.slice(1) + ': ' + jsonLines(t).length + ' canales.');
      changed();
    }).catch((e) => aviso('No se pudo leer ' + what + ': ' + e.message));
  }

  // ---- the table

  function cell(r, i, field, label) {
    const input = document.createElement('input');
    input.type = 'text';
    input.value = r[field];
    input.dataset.field = field;
    input.dataset.row = i;
    input.setAttribute('aria-label', label + ' del canal ' + (i + 1));
    input.autocomplete = 'off';
    input.spellcheck = false;
    if (field !== 'name') input.inputMode = 'decimal';
    const td = document.createElement('td');
    td.appendChild(input);
    return td;
  }
  function rowButton(text, label, action, i) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.setAttribute('aria-label', label + ' (canal ' + (i + 1) + ')');
    b.dataset.action = action;
    b.dataset.row = i;
    return b;
  }
  function drawRows(focus) {
    cuerpo.textContent = '';
    rows.forEach((r, i) => {
      const tr = document.createElement('tr');
      const n = document.createElement('th');
      n.scope = 'row';
      n.textContent = i + 1;
      tr.appendChild(n);
      tr.appendChild(cell(r, i, 'name', 'Nombre'));
      tr.appendChild(cell(r, i, 'rx', 'RX'));
      tr.appendChild(cell(r, i, 'tx', 'TX'));
      const check = document.createElement('td');
      check.className = 'comprobacion';
      check.id = 'comprobacion-' + i;
      check.setAttribute('aria-live', 'polite');
      tr.appendChild(check);
      const tools = document.createElement('td');
      tools.className = 'fila';
      tools.appendChild(rowButton('↑', 'Subir', 'up', i));
      tools.appendChild(rowButton('↓', 'Bajar', 'down', i));
      tools.appendChild(rowButton('✕', 'Borrar', 'delete', i));
      tr.appendChild(tools);
      cuerpo.appendChild(tr);
    });
    if (focus) focusCell(focus.row, focus.field);
  }
  function focusCell(row, field) {
    const el = cuerpo.querySelector('input[data-row="' + row + '"][data-field="' + field + '"]');
    if (el) el.focus();
  }
  // The checks of the rows: the chosen radio's refusals, else the reader's.
  function markRows(results) {
    const channels = [];
    rows.forEach((r, i) => { if (filled(r)) channels.push(i); });
    rows.forEach((r, i) => {
      const td = $('comprobacion-' + i);
      if (td) { td.textContent = ''; td.className = 'comprobacion'; }
    });
    results.forEach((c, k) => {
      const td = $('comprobacion-' + channels[k]);
      if (!td) return;
      const readerOnly = !chosen;
      if (c.status === 'refused' && (!readerOnly || c.reason_code === 'bad_entry')) {
        td.textContent = c.reason;
        td.className = 'comprobacion rechazo';
      } else if (c.status === 'ok' && chosen) {
        td.textContent = 'bien';
        td.className = 'comprobacion bien';
      }
    });
  }

  cuerpo.addEventListener('input', (e) => {
    const t = e.target;
    if (!t.dataset.field) return;
    rows[+t.dataset.row][t.dataset.field] = t.value;
    changedAt = performance.now();
    changed();
  });
  cuerpo.addEventListener('keydown', (e) => {
    const t = e.target;
    if (!t.dataset.field) return;
    const i = +t.dataset.row;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      const j = i + (e.key === 'ArrowDown' ? 1 : -1);
      if (j >= 0 && j < rows.length) {
        e.preventDefault();
        focusCell(j, t.dataset.field);
      }
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (i === rows.length - 1) {
        rows.push({ name: '', rx: '', tx: '' });
        drawRows({ row: i + 1, field: t.dataset.field });
        changed();
      } else {
        focusCell(i + 1, t.dataset.field);
      }
    }
  });
  // Rows pasted from a spreadsheet (tabs between cells, one line a row)
  // fill the table from the cell pasted into.
  cuerpo.addEventListener('paste', (e) => {
    const t = e.target;
    if (!t.dataset.field) return;
    const text = (e.clipboardData || window.clipboardData).getData('text');
    if (!/[\t\n]/.test(text.trim())) return;
    e.preventDefault();
    const fields = ['name', 'rx', 'tx'];
    const first = fields.indexOf(t.dataset.field);
    const lines = text.replace(/\r\n?/g, '\n').replace(/\n$/, '').split('\n');
    lines.forEach((line, k) => {
      const at = +t.dataset.row + k;
      while (rows.length <= at) rows.push({ name: '', rx: '', tx: '' });
      line.split('\t').forEach((v, f) => {
        if (first + f < fields.length) rows[at][fields[first + f]] = v.trim();
      });
    });
    drawRows({ row: +t.dataset.row, field: t.dataset.field });
    changed();
  });
  cuerpo.addEventListener('click', (e) => {
    const b = e.target.closest('button');
    if (!b) return;
    const i = +b.dataset.row;
    if (b.dataset.action === 'delete') {
      rows.splice(i, 1);
      if (rows.length === 0) rows.push({ name: '', rx: '', tx: '' });
      drawRows();
      const next = cuerpo.querySelector('button[data-action="delete"][data-row="' +
                                         Math.min(i, rows.length - 1) + '"]');
      if (next) next.focus();
    } else {
      const j = i + (b.dataset.action === 'up' ? -1 : 1);
      if (j < 0 || j >= rows.length) return;
      [rows[i], rows[j]] = [rows[j], rows[i]];
      drawRows();
      const again = cuerpo.querySelector('button[data-action="' + b.dataset.action +
                                          '"][data-row="' + j + '"]');
      if (again) again.focus();
    }
    changed();
  });
  $('anadir').addEventListener('click', () => {
    rows.push({ name: '', rx: '', tx: '' });
    drawRows({ row: rows.length - 1, field: 'rx' });
  });
  $('vaciar').addEventListener('click', () => {
    rows = [{ name: '', rx: '', tx: '' }];
    drawRows({ row: 0, field: 'rx' });
    changed();
  });
  $('usar-texto').addEventListener('click', () => loadText($('texto-plan').value, 'el texto'));
  $('archivo-plan').addEventListener('change', (e) => {
    const f = e.target.files[0];
    if (f) f.arrayBuffer().then((b) => loadText(b, 'el archivo ' + f.name));
  });
  $('archivo-eprom').addEventListener('change', (e) => {
    if (e.target.files[0]) decodeImage(e.target.files[0]);
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    const f = e.dataTransfer.files[0];
    if (f) decodeImage(f);
  });

  // An EPROM from a programmer: its channels become the plan.
  function decodeImage(file) {
    aviso('Leyendo la EPROM ' + file.name + ' . . .');
    file.arrayBuffer()
      .then((bytes) => api('api/karvon/decode?format=chirp', bytes))
      .then((r) => r.text())
      .then((chirp) => loadText(chirp, 'la EPROM ' + file.name))
      .catch((e) => aviso('La EPROM ' + file.name + ' no se puede leer: ' + e.message));
  }

  function aviso(text) { $('aviso-plan').textContent = text; }

  // ---- the plan kept in this browser

  // A reload, a closed tab or a restarted server loses nothing typed: the
  // rows are kept in this browser's storage for this server's address, a
  // moment after the last change and whenever the page goes away.
  const kKept = 'zolan-plan';
  let keepTimer = 0;
  function keepSoon() {
    clearTimeout(keepTimer);
    keepTimer = setTimeout(keep, 250);
  }
  function keep() {
    clearTimeout(keepTimer);
    try {
      if (rows.some(filled)) localStorage.setItem(kKept, JSON.stringify(rows));
      else localStorage.removeItem(kKept);
    } catch (e) {
      // Storage off, or the plan too big for it: an older plan must not
      // come back in its place.
      try { localStorage.removeItem(kKept); } catch (ignored) { /* storage off */ }
    }
  }
  function keptRows() {
    try {
      const r = JSON.parse(localStorage.getItem(kKept) || 'null');
      const text = (v) => (typeof v === 'string' ? v : '');
      if (Array.isArray(r) && r.length > 0)
        return r.map((x) => ({ name: text(x && x.name), rx: text(x && x.rx), tx: text(x && x.tx) }));
    } catch (e) { /* nothing kept, or not ours */ }
    return null;
  }
  window.addEventListener('pagehide', keep);

  // ---- the fit and the chosen radio

  // A change is checked at once; while a check is out, the changes after
  // it wait for its answers and go in one check then.
  function changed() {
    keepSoon();
    dirty = true;
    if (!busy) queueMicrotask(kick);
  }
  function kick() {
    if (!dirty || busy) return;
    dirty = false;
    busy = true;
    const mine = ++generation;
    const asked = changedAt;
    changedAt = 0;
    work = 0;
    const t0 = performance.now();
    const calls = update(mine);
    work += performance.now() - t0;
    Promise.allSettled(calls).then(() => {
      busy = false;
      window.zolanPlanWorkMs = work;
      window.zolanPlanChecked = mine; // for whoever waits on the page
      if (asked) window.zolanPlanCheckMs = performance.now() - asked;
      if (dirty) kick();
    });
  }

  function update(mine) {
    const plan = planText();
    const asked = [];
    const karvon = chosen && chosen.family === 'karvon';
    asked.push(api('api/fit?format=json', plan).then((r) => r.text()).then((t) => {
      if (mine !== generation) return;
      const fits = jsonLines(t);
      drawFit(fits);
      // An EPROM is made whole or not at all: the row it stops at is the one
      // the fit names.
      if (karvon) markRows(karvonChecks(fits.find((f) => sameRadio(radioOf(f), chosen))));
    }).catch((e) => { if (mine === generation) $('resumen-ajuste').textContent = e.message; }));
    // With a family chosen, its table says each row's check too (drawRadio).
    if (!chosen) {
      asked.push(api('api/mt318?format=json', plan)
        .then((r) => r.text())
        .then((t) => { if (mine === generation) markRows(jsonLines(t)); })
        .catch(() => { if (mine === generation) markRows([]); }));
    }
    if (chosen) asked.push(drawRadio(plan, mine));
    return asked;
  }

  function radioOf(f) {
    return { family: f.family, model: f.model, step: String(f.step_khz),
             band: f.band == null ? null : String(f.band) };
  }
  function karvonChecks(fit) {
    if (!fit) return [];
    const out = [];
    for (let k = 0; k < fit.channels; k++) {
      out.push(k + 1 === fit.refused_channel ? { status: 'refused', reason: fit.reason }
        : { status: k + 1 < (fit.refused_channel || Infinity) ? 'ok' : 'unchecked' });
    }
    return out;
  }
  function label(f) {
    return f.family === 'karvon' ? 'KARVON ' + f.model : f.model;
  }
  function radioPath(format) {
    const c = chosen;
    if (c.family === 'mt318') return 'api/mt318?format=' + format;
    if (c.family === 'q415') return 'api/q415?step=' + c.step + '&format=' + format;
    if (c.family === 'lx27') return 'api/lx27?step=' + c.step + '&band=' + c.band + '&format=' + format;
    return 'api/karvon/encode?model=' + c.model + '&step=' + c.step + '&format=' + format;
  }
  function sameRadio(a, b) {
    return a && b && a.family === b.family && a.model === b.model && a.step === b.step &&
           a.band === b.band;
  }

  // The page's own work in a check (reading the answers, drawing them),
  // apart from the waits for the server: a figure for the benchmark.
  let work = 0, depth = 0;
  function timed(f) {
    return function (...args) {
      const t0 = performance.now();
      depth++;
      try { return f.apply(this, args); } finally { if (--depth === 0) work += performance.now() - t0; }
    };
  }

  function drawFit(fits) {
    const tbody = $('tabla-ajuste').tBodies[0];
    const whole = fits.filter((f) => f.fits === 1).length;
    const channels = fits.length ? fits[0].channels : 0;
    $('resumen-ajuste').textContent = channels === 0 ? 'El plan no tiene canales todavía.'
      : whole + ' de ' + fits.length + ' radios llevan los ' + channels + ' canales.';
    while (tbody.rows.length > fits.length) tbody.deleteRow(-1);
    fits.forEach((f, k) => {
      const radio = radioOf(f);
      let tr = tbody.rows[k];
      if (!tr) {
        tr = tbody.insertRow();
        for (let i = 0; i < 6; i++) tr.insertCell();
        const b = document.createElement('button');
        b.type = 'button';
        b.addEventListener('click', () => { chosen = radioOf(fitShown[k]); changed(); });
        tr.insertCell().appendChild(b);
      }
      setCells(tr, [label(f), f.step_khz + ' kHz', f.band == null ? '' : f.band,
                    f.fits === 1 ? 'Sí' : 'No', f.fitting + ' de ' + f.channels,
                    f.refused_channel == null ? '' : f.refused_channel + ': ' + f.reason,
                    ], 'td', false);
      const cls = f.fits === 1 ? 'lleva' : '';
      if (tr.className !== cls) tr.className = cls;
      const b = tr.cells[6].firstChild;
      const mine = sameRadio(chosen, radio);
      const text = mine ? 'Elegida' : 'Elegir';
      if (b.textContent !== text) b.textContent = text;
      b.setAttribute('aria-pressed', mine ? 'true' : 'false');
      b.setAttribute('aria-label', 'Elegir ' + label(f) + ', paso ' + f.step_khz + ' kHz' +
                     (f.band == null ? '' : ', banda ' + f.band));
    });
    fitShown = fits;
  }

  // A CSV answer as rows of cells (quotes, doubled quotes, separators).
  function csvRows(text) {
    const out = [];
    let row = [], field = '', quotedField = false;
    for (let i = 0; i < text.length; i++) {
      const ch = text[i];
      if (quotedField) {
        if (ch === '"' && text[i + 1] === '"') { field += '"'; i++; }
        else if (ch === '"') quotedField = false;
        else field += ch;
      } else if (ch === '"') quotedField = true;
      else if (ch === ',') { row.push(field); field = ''; }
      else if (ch === '\n') { row.push(field); out.push(row); row = []; field = ''; }
      else if (ch !== '\r') field += ch;
    }
    if (field !== '' || row.length) { row.push(field); out.push(row); }
    return out;
  }

  // A table drawn again only where it changed: a keystroke changes a row
  // or two of a long plan, and the rest of the page stays as it was.
  function fillTable(table, head, body, rowClass) {
    const thead = table.tHead, tbody = table.tBodies[0];
    if (thead.rows.length !== 1 || thead.rows[0].cells.length !== head.length) {
      thead.textContent = '';
      thead.appendChild(document.createElement('tr'));
    }
    setCells(thead.rows[0], head, 'th');
    while (tbody.rows.length > body.length) tbody.deleteRow(-1);
    body.forEach((cells, k) => {
      const tr = k < tbody.rows.length ? tbody.rows[k] : tbody.insertRow();
      setCells(tr, cells, 'td');
      const cls = rowClass ? rowClass(cells, k) : '';
      if (tr.className !== cls) tr.className = cls;
    });
  }
  function setCells(tr, values, tag, trim = true) {
    while (trim && tr.cells.length > values.length) tr.deleteCell(-1);
    values.forEach((v, i) => {
      let c = tr.cells[i];
      if (!c) {
        c = document.createElement(tag);
        if (tag === 'th') c.scope = 'col';
        tr.appendChild(c);
      }
      const text = String(v);
      if (c.textContent !== text) c.textContent = text;
    });
  }

  function drawRadio(plan, mine) {
    $('seccion-radio').hidden = false;
    const c = chosen;
    $('radio-elegida').textContent = label(c) + ', paso ' + c.step + ' kHz' +
      (c.band == null ? '' : ', banda ' + c.band);
    drawDownloads();
    if (c.family === 'karvon') {
      // The channels as the image holds them, and the image's bytes.
      return api(radioPath('bin'), plan).then((r) => r.arrayBuffer()).then((bin) => {
        if (mine !== generation) return;
        drawEprom(new Uint8Array(bin));
        return api('api/karvon/decode?format=csv', bin).then((r) => r.text()).then((t) => {
          if (mine === generation) drawResult(t);
        });
      }).catch((e) => {
        if (mine !== generation) return;
        $('eprom').hidden = true;
        fillTable($('tabla-resultado'), ['Sin imagen'], [[e.message]]);
      });
      return;
    }
    $('eprom').hidden = true;
    return api(radioPath('csv'), plan).then((r) => r.text()).then((t) => {
      if (mine === generation) drawResult(t, true);
    }).catch((e) => { if (mine === generation) fillTable($('tabla-resultado'), ['Error'], [[e.message]]); });
  }

  function drawResult(csv, marks) {
    const table = csvRows(csv);
    const head = table.shift() || [];
    const status = head.indexOf('status');
    const reason = head.indexOf('reason');
    fillTable($('tabla-resultado'), head, table,
              (cells) => (status >= 0 && cells[status] === 'refused' ? 'rechazo' : ''));
    if (marks) markRows(table.map((c) => ({ status: c[status], reason: c[reason] })));
  }

  function hex(n, width) { return n.toString(16).toUpperCase().padStart(width, '0'); }
  function drawEprom(bytes) {
    $('eprom').hidden = false;
    const head = ['Dirección'];
    for (let i = 0; i < 16; i++) head.push(hex(i, 1));
    const body = [];
    for (let at = 0; at < bytes.length; at += 16) {
      const cells = [hex(at, 2)];
      for (let i = 0; i < 16; i++) cells.push(hex(bytes[at + i], 2));
      body.push(cells);
    }
    fillTable($('tabla-eprom'), head, body);
  }

  // ---- downloads, made when asked for

  function fileStem() {
    const c = chosen;
    const parts = ['plan', c.family === 'karvon' ? 'karvon-' + c.model : c.family, c.step];
    if (c.band != null) parts.push('banda' + c.band);
    return parts.join('-');
  }
  function drawDownloads() {
    const nav = $('descargas');
    nav.textContent = '';
    const items = chosen.family === 'karvon'
      ? [['bin', 'La EPROM (.bin)', '.bin'], ['dat', 'El archivo del generador (.dat)', '.dat'],
         ['ihex', 'Intel HEX', '.hex'], ['srec', 'S-records', '.s19']]
      : [['csv', 'Resultados CSV', '.csv'], ['json', 'Resultados JSON', '.json'],
         ['html', 'Hoja de trabajo (HTML)', '.html']];
    items.forEach(([format, text, ext]) => {
      const a = document.createElement('a');
      a.href = '#';
      a.textContent = text;
      a.dataset.format = format;
      a.addEventListener('click', (e) => {
        e.preventDefault();
        api(radioPath(format), planText()).then((r) => r.blob())
          .then((b) => save(b, fileStem() + ext))
          .catch((err) => aviso('No se pudo descargar: ' + err.message));
      });
      nav.appendChild(a);
    });
    if (chosen.family !== 'karvon') {
      const p = document.createElement('button');
      p.type = 'button';
      p.textContent = 'Imprimir la hoja de trabajo';
      p.addEventListener('click', () => {
        const w = window.open('', '_blank');
        api(radioPath('html'), planText()).then((r) => r.text()).then((html) => {
          if (!w) return;
          w.document.open();
          w.document.write(html);
          w.document.close();
          w.focus();
          w.print();
        });
      });
      nav.appendChild(p);
    }
  }
  function save(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  $('bajar-plan').addEventListener('click', (e) => {
    e.preventDefault();
    save(new Blob([planText()], { type: 'text/csv' }), 'plan.csv');
  });

  jsonLines = timed(jsonLines);
  markRows = timed(markRows);
  drawFit = timed(drawFit);
  drawResult = timed(drawResult);
  drawEprom = timed(drawEprom);

  window.zolanPlan = { planText, rows: () => rows, choose: (r) => { chosen = r; changed(); } };
  const kept = keptRows();
  rows = kept || [{ name: '', rx: '', tx: '' }];
  drawRows({ row: 0, field: 'rx' });
  if (kept) aviso('El plan de la última visita: ' + kept.filter(filled).length + ' canales.');
  changed();
})();
