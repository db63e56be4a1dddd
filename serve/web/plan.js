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
  let timer = 0;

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
    return api('/api/mt318?format=json', text).then((r) => r.text()).then((t) => {
      rows = jsonLines(t).map((c) => ({
        name: c.name || '',
        rx: c.rx_khz == null ? '' : String(c.rx_khz),
        tx: c.mode === 'duplex' ? String(c.tx_khz) : '',
      }));
      if (rows.length === 0) rows.push({ name: '', rx: '', tx: '' });
      drawRows();
      aviso(what.charAt(0).toUpperCase() + what.slice(1) + ': ' + jsonLines(t).length + ' canales.');
      changed(0);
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
    changed(0);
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
    changed(0);
  });
  $('anadir').addEventListener('click', () => {
    rows.push({ name: '', rx: '', tx: '' });
    drawRows({ row: rows.length - 1, field: 'rx' });
  });
  $('vaciar').addEventListener('click', () => {
    rows = [{ name: '', rx: '', tx: '' }];
    drawRows({ row: 0, field: 'rx' });
    changed(0);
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
      .then((bytes) => api('/api/karvon/decode?format=chirp', bytes))
      .then((r) => r.text())
      .then((chirp) => loadText(chirp, 'la EPROM ' + file.name))
      .catch((e) => aviso('La EPROM ' + file.name + ' no se puede leer: ' + e.message));
  }

  function aviso(text) { $('aviso-plan').textContent = text; }

  // ---- the fit and the chosen radio

  function changed(delay) {
    clearTimeout(timer);
    timer = setTimeout(update, delay === undefined ? 150 : delay);
  }

  function update() {
    const mine = ++generation;
    const plan = planText();
    const karvon = chosen && chosen.family === 'karvon';
    api('/api/fit?format=json', plan).then((r) => r.text()).then((t) => {
      if (mine !== generation) return;
      const fits = jsonLines(t);
      drawFit(fits);
      // An EPROM is made whole or not at all: the row it stops at is the one
      // the fit names.
      if (karvon) markRows(karvonChecks(fits.find((f) => sameRadio(radioOf(f), chosen))));
    }).catch((e) => { if (mine === generation) $('resumen-ajuste').textContent = e.message; });
    if (!karvon) {
      api(chosen ? radioPath('json') : '/api/mt318?format=json', plan).then((r) => r.text())
        .then((t) => { if (mine === generation) markRows(jsonLines(t)); })
        .catch(() => { if (mine === generation) markRows([]); });
    }
    if (chosen) drawRadio(plan, mine);
    window.zolanPlanChecked = mine; // for whoever waits on the page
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
    if (c.family === 'mt318') return '/api/mt318?format=' + format;
    if (c.family === 'q415') return '/api/q415?step=' + c.step + '&format=' + format;
    if (c.family === 'lx27') return '/api/lx27?step=' + c.step + '&band=' + c.band + '&format=' + format;
    return '/api/karvon/encode?model=' + c.model + '&step=' + c.step + '&format=' + format;
  }
  function sameRadio(a, b) {
    return a && b && a.family === b.family && a.model === b.model && a.step === b.step &&
           a.band === b.band;
  }

  function drawFit(fits) {
    const tbody = $('tabla-ajuste').tBodies[0];
    tbody.textContent = '';
    const whole = fits.filter((f) => f.fits === 1).length;
    const channels = fits.length ? fits[0].channels : 0;
    $('resumen-ajuste').textContent = channels === 0 ? 'El plan no tiene canales todavía.'
      : whole + ' de ' + fits.length + ' radios llevan los ' + channels + ' canales.';
    fits.forEach((f) => {
      const radio = radioOf(f);
      const tr = document.createElement('tr');
      if (f.fits === 1) tr.className = 'lleva';
      const cells = [label(f), f.step_khz + ' kHz', f.band == null ? '' : f.band,
                     f.fits === 1 ? 'Sí' : 'No', f.fitting + ' de ' + f.channels,
                     f.refused_channel == null ? '' : f.refused_channel + ': ' + f.reason];
      cells.forEach((v) => {
        const td = document.createElement('td');
        td.textContent = v;
        tr.appendChild(td);
      });
      const td = document.createElement('td');
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = sameRadio(chosen, radio) ? 'Elegida' : 'Elegir';
      b.setAttribute('aria-pressed', sameRadio(chosen, radio) ? 'true' : 'false');
      b.setAttribute('aria-label', 'Elegir ' + label(f) + ', paso ' + f.step_khz + ' kHz' +
                     (f.band == null ? '' : ', banda ' + f.band));
      b.addEventListener('click', () => { chosen = radio; changed(0); });
      td.appendChild(b);
      tr.appendChild(td);
      tbody.appendChild(tr);
    });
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

  function fillTable(table, head, body, rowClass) {
    const thead = table.tHead, tbody = table.tBodies[0];
    thead.textContent = '';
    tbody.textContent = '';
    const htr = document.createElement('tr');
    head.forEach((h) => {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = h;
      htr.appendChild(th);
    });
    thead.appendChild(htr);
    body.forEach((cells, k) => {
      const tr = document.createElement('tr');
      const cls = rowClass ? rowClass(cells, k) : '';
      if (cls) tr.className = cls;
      cells.forEach((v) => {
        const td = document.createElement('td');
        td.textContent = v;
        tr.appendChild(td);
      });
      tbody.appendChild(tr);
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
      api(radioPath('bin'), plan).then((r) => r.arrayBuffer()).then((bin) => {
        if (mine !== generation) return;
        drawEprom(new Uint8Array(bin));
        return api('/api/karvon/decode?format=csv', bin).then((r) => r.text()).then((t) => {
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
    api(radioPath('csv'), plan).then((r) => r.text()).then((t) => {
      if (mine === generation) drawResult(t);
    }).catch((e) => { if (mine === generation) fillTable($('tabla-resultado'), ['Error'], [[e.message]]); });
  }

  function drawResult(csv) {
    const table = csvRows(csv);
    const head = table.shift() || [];
    const status = head.indexOf('status');
    fillTable($('tabla-resultado'), head, table,
              (cells) => (status >= 0 && cells[status] === 'refused' ? 'rechazo' : ''));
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

  window.zolanPlan = { planText, rows: () => rows, choose: (r) => { chosen = r; changed(0); } };
  rows = [{ name: '', rx: '', tx: '' }];
  drawRows({ row: 0, field: 'rx' });
  changed(0);
})();
