// The page around the program (its script follows this one): paints the
// program's screen on the canvas when the program asks for it, hands the
// keyboard, the on-screen keyboard and the command buttons to the program,
// offers each saved data.dat for download, shows the program's messages and
// mirrors its screen as text for screen readers. Nothing runs while the
// program waits for a key.
(function () {
  'use strict';
  const width = 640;
  const height = 480;
  const byId = id => document.getElementById(id);

  const stage = byId('stage');
  const canvas = byId('screen');
  const keys = byId('keys');
  const state = byId('state');
  const spoken = byId('spoken');
  // The program's message: its text, and room after it for buttons that act on it.
  const message = byId('message');
  const messageText = byId('message-text');
  const saved = byId('saved');
  const download = byId('download');
  const savedWhen = byId('saved-when');
  const endedNotice = byId('ended');
  const tableRows = byId('table-rows');
  const typedShown = byId('typed');

  let running = false;  // the program takes keys
  let over = false;     // the program has ended, or never started
  let downloadUrl = null;
  // While the program waits for a key: what lets it go on.
  let keyWait = null;
  // Those who asked to know when the program next waits.
  const whenWaiting = [];
  const tellWaiting = () => whenWaiting.splice(0).forEach(tell => tell());
  // The modifiers of the latest keyboard event, for the text that follows it.
  let held = 0;

  // Whatever stops the program before it runs is said on the page in words.
  function cannotStart(why) {
    if (running || over)
      return;
    over = true;
    state.textContent = 'The catalogue cannot start: ' + why;
    state.classList.add('failed');
    document.body.classList.add('cannot-start');
    started();
    tellWaiting();
  }
  const failedToLoad = what => cannotStart('the program failed to load (' + what + ').');
  window.addEventListener('error', event => failedToLoad(event.message || 'a script failed'));
  const noWebAssembly = 'this browser does not run WebAssembly (or it is turned off), which ' +
                        'the program needs.';
  if (typeof WebAssembly !== 'object')
    cannotStart(noWebAssembly);

  // Text goes to the program as UTF-8 and comes back as UTF-8: code page 866
  // is the program's business (its own table, the one its paste uses).
  const utf8 = new TextEncoder();
  const fromUtf8 = new TextDecoder();

  // ---- The screen: the program's 640 x 480 picture, and the canvas that
  // shows it as large as the stage allows, every device pixel drawn. The
  // first picture goes on the canvas as it is, enlarged by the browser
  // (page.css), and is drawn sharp at its full size just after that frame:
  // enlarging it here would hold the frame back. The picture and its
  // enlargement are canvases of their own, made once that frame is out.
  let picture, pictureContext, enlarged, enlargedContext;
  function offScreenCanvas() {
    const made = document.createElement('canvas');
    return [made, made.getContext('2d', { alpha: false })];
  }
  const screen = canvas.getContext('2d', { alpha: false });
  let painted = false;  // the program has given its picture
  let fitted = false;   // the canvas has its size
  let sharp = false;    // the canvas is drawn at its size, not enlarged by the browser
  // Resolved once the whole page shows (see started).
  let tellPageShown;
  const pageShown = new Promise(tell => { tellPageShown = tell; });

  // Sharp at any size: every screen pixel a whole block of device pixels at
  // the next whole multiple at or above the size shown, smoothed down from
  // there, so that an edge between two pixels blurs by at most one device
  // pixel. A whole multiple is drawn block for block, in one draw.
  // Only the rectangle of the picture at (x, y), w x h, changed: the rest of
  // the canvas is left as it is. A smoothed draw is the whole picture's,
  // clipped to the rectangle and a pixel around it (which smoothing reaches),
  // so that its pixels are those of a draw of all of it.
  function paint(x = 0, y = 0, w = width, h = height) {
    if (!painted || !sharp)
      return;
    const across = canvas.width;
    const down = canvas.height;
    const whole = Math.max(1, Math.ceil(Math.min(across / width, down / height) - 1e-9));
    if (across === width * whole && down === height * whole) {
      screen.imageSmoothingEnabled = false;
      screen.drawImage(picture, x, y, w, h, x * whole, y * whole, w * whole, h * whole);
      return;
    }
    let from = picture;
    if (whole > 1) {
      if (enlarged.width !== width * whole) {
        enlarged.width = width * whole;
        enlarged.height = height * whole;
        [x, y, w, h] = [0, 0, width, height];
      }
      enlargedContext.imageSmoothingEnabled = false;
      enlargedContext.drawImage(picture, x, y, w, h, x * whole, y * whole, w * whole, h * whole);
      from = enlarged;
    }
    const left = Math.floor(x * across / width) - 1;
    const top = Math.floor(y * down / height) - 1;
    screen.save();
    screen.beginPath();
    screen.rect(left, top, Math.ceil((x + w) * across / width) + 1 - left,
                Math.ceil((y + h) * down / height) + 1 - top);
    screen.clip();
    screen.imageSmoothingEnabled = true;
    screen.imageSmoothingQuality = 'low';
    screen.drawImage(from, 0, 0, across, down);
    screen.restore();
  }

  // The largest size with the screen's proportions that fits the stage with
  // room for the focus ring round it (page.css), in whole device pixels, and
  // at whole device pixels from the stage's corner (the page's): one canvas
  // pixel on each device pixel.
  const ringWidth = 4;  // CSS pixels: 3 and 1 between it and the picture
  let across = 0;
  let down = 0;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    const room = Math.ceil(ringWidth * ratio);
    across = Math.max(1, Math.floor(box.width * ratio + 1e-6) - 2 * room);
    down = Math.max(1, Math.floor(box.height * ratio + 1e-6) - 2 * room);
    const [w, h] = fittedSize();
    canvas.style.width = (w / ratio) + 'px';
    canvas.style.height = (h / ratio) + 'px';
    canvas.style.marginLeft = ((room + Math.floor((across - w) / 2)) / ratio) + 'px';
    canvas.style.marginTop = ((room + Math.floor((down - h) / 2)) / ratio) + 'px';
    if (!fitted) {
      fitted = true;
      sharpenSoon();
    } else if (sharp && (canvas.width !== w || canvas.height !== h)) {
      canvas.width = w;
      canvas.height = h;
      paint();
    }
  }
  function fittedSize() {
    const scale = Math.min(across / width, down / height);
    return [Math.max(1, Math.floor(width * scale)), Math.max(1, Math.floor(height * scale))];
  }
  // The first frame with the picture shows the canvas as it is; sharp
  // once that frame is out.
  let sharpening = false;
  function sharpenSoon() {
    if (painted && fitted && !sharpening) {
      sharpening = true;
      requestAnimationFrame(() => setTimeout(sharpen));
    }
  }
  function sharpen() {
    [picture, pictureContext] = offScreenCanvas();
    [enlarged, enlargedContext] = offScreenCanvas();
    picture.width = width;
    picture.height = height;
    pictureContext.drawImage(canvas, 0, 0);  // the picture shown so far
    [canvas.width, canvas.height] = fittedSize();
    canvas.classList.add('sharp');
    sharp = true;
    paint();
    started();
  }
  // The whole page shows once the screen has, or the program has failed to
  // give it.
  function started() {
    document.body.classList.remove('starting');
    tellPageShown();
  }
  // First when the page is laid out, before its first frame: fitting now
  // would lay it out early, in the way of the program's start.
  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);  // zooming changes the device pixel ratio

  // ---- Keys. Each event crosses into the program once, which translates
  // it and queues its codes in its own queue, the only one: nothing waits
  // here. What the page hands over with a call (text, a session's keys) is
  // on Module.catalogueHanded during it.
  let keyNames = 0;  // where the program reads a keydown's key and code
  const nameSize = 64;
  function hand(bytes, call) {
    Module.catalogueHanded = bytes;
    try {
      return call(bytes);
    } finally {
      Module.catalogueHanded = null;
    }
  }
  // `erased` characters taken back from the field, then `typed`; `keysText`
  // when it is the text of the key just pressed.
  function giveText(typed, erased = 0, keysText = false) {
    if (!running)
      return;
    const bytes = utf8.encode(typed ?? '');
    if (bytes.length > 0 || erased > 0)
      hand(bytes, () => Module._catalogue_text(held, erased, bytes.length, keysText ? 1 : 0));
  }
  // A text pasted or dropped, typed as the program decides when it gets to it.
  function paste(text) {
    if (running && text)
      hand(utf8.encode(text), bytes => Module._catalogue_paste(bytes.length));
  }
  function giveKey(code) {
    if (running)
      Module._catalogue_key(code);
  }

  // Bit 0 Ctrl, 1 Alt (not AltGr), 2 Meta, 3 AltGr, as the program reads them.
  function modifiers(event) {
    const altGraph = event.getModifierState('AltGraph');
    return (event.ctrlKey ? 1 : 0) | (event.altKey && !altGraph ? 2 : 0) |
           (event.metaKey ? 4 : 0) | (altGraph ? 8 : 0);
  }

  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
                                'ScrollLock', 'Fn', 'OS']);
  // Keys that give no text go to the program from keydown; it says whether
  // the browser is to leave the key alone. It also notes where the key lies,
  // for the text that follows (a command in any layout).
  let keyText = null;  // the latest keydown's key, for the text it gives
  document.addEventListener('keydown', event => {
    held = modifiers(event);
    keyText = event.key;
    if (!running || event.isComposing || event.keyCode === 229)
      return;
    // Tab moves the focus through the page and back to the keys; Enter and
    // Space work the focused button or link. Any other key is the program's.
    // A modifier alone is no key yet (Shift+Tab starts with Shift).
    const onControl = event.target !== keys && event.target.closest?.('a[href], button, summary');
    if (event.key === 'Tab' || (onControl && (event.key === 'Enter' || event.key === ' ')) ||
        modifierKeys.has(event.key))
      return;
    if (document.activeElement !== keys)
      keys.focus();  // so that the key's text, if any, comes to the field
    Module.stringToUTF8(event.key, keyNames, nameSize);
    Module.stringToUTF8(event.code, keyNames + nameSize, nameSize);
    const does = Module._catalogue_keydown(held, event.repeat ? 1 : 0);
    if (does & 1)
      event.preventDefault();
    if (does & 2)  // Alt+Enter: the screen alone on the display, and back
      document.fullscreenElement ? document.exitFullscreen() : stage.requestFullscreen();
  });
  document.addEventListener('keyup', event => { held = modifiers(event); });
  window.addEventListener('blur', () => { held = 0; });

  // The field holds the line the program is reading, as the program has it,
  // for screen readers and for on-screen keyboards, which delete only where
  // there is text. What the user does to it goes to the program as keys and
  // the field is put back: the program's echo of those keys updates it.
  let line = '';
  let composing = false;
  function showLine() {
    if (!composing && keys.value !== line)
      keys.value = line;
  }
  // Where the browser changed the field itself (an input method's text, a
  // browser without beforeinput): the difference as keys.
  function takeField() {
    const now = keys.value;
    let same = 0;
    while (same < now.length && same < line.length && now[same] === line[same])
      ++same;
    giveText(now.slice(same), Array.from(line.slice(same)).length);
    keys.value = line;
  }
  const textInputs = ['insertText', 'insertReplacementText', 'insertFromYank'];
  keys.addEventListener('beforeinput', event => {
    if (event.isComposing || event.inputType === 'insertCompositionText')
      return;  // the input method's; its text comes when it is done
    if (!event.cancelable)
      return;  // taken from the field afterwards
    event.preventDefault();
    const given = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    const ownKey = keyText;
    keyText = null;
    if (textInputs.includes(event.inputType))
      giveText(given, 0, event.inputType === 'insertText' && given === ownKey);
    else if (event.inputType === 'insertFromPaste' || event.inputType === 'insertFromDrop')
      paste(given);
    else if (event.inputType === 'deleteContentBackward')
      giveKey(8);
    else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph')
      giveKey(13);
    // anything else (undoing, deleting forwards or by words) is no key
  });
  keys.addEventListener('input', event => {
    if (!event.isComposing && !composing)
      takeField();
  });
  keys.addEventListener('compositionstart', () => { composing = true; });
  keys.addEventListener('compositionend', () => {
    composing = false;
    takeField();
  });

  // A tap or a click on the page gives the keys to the program. On a touch
  // screen the focus has to move after the tap's emulated mouse press, which
  // comes after pointerup and would take it back to the page: so on click.
  // Moving it away and back opens an on-screen keyboard that was put away.
  document.addEventListener('click', event => {
    if (!running || event.target.closest('a, button, input, summary'))
      return;
    if (document.activeElement === keys)
      keys.blur();
    keys.focus({ preventScroll: true });
  });
  // The command buttons give their key and leave the focus where it was,
  // so that an on-screen keyboard stays open.
  for (const button of document.querySelectorAll('#command-keys button')) {
    button.addEventListener('pointerdown', event => event.preventDefault());
    button.addEventListener('mousedown', event => event.preventDefault());
    button.addEventListener('click', () => giveKey(button.textContent.charCodeAt(0)));
  }
  byId('restart').addEventListener('click', () => location.reload());
  keys.addEventListener('focus', () => document.body.classList.add('keys-focused'));
  keys.addEventListener('blur', () => document.body.classList.remove('keys-focused'));

  // ---- Text in and out: the table to the clipboard or a spreadsheet file
  // in its text form (tab-separated UTF-8), and text pasted, dropped or
  // opened typed as entries. After the program's end its last table stays.
  const tableText = () => {
    if (running)
      Module._catalogue_table_text();
    return Module.catalogueTableText ?? '';
  };
  keys.addEventListener('copy', event => {
    event.preventDefault();
    if (!running)
      return;
    event.clipboardData.setData('text/plain', tableText());
    Module._catalogue_copied(1);
  });
  byId('copy').addEventListener('click', () => {
    const text = tableText();
    navigator.clipboard.writeText(text).then(() => Module._catalogue_copied(1),
                                             () => Module._catalogue_copied(0));
  });
  keys.addEventListener('paste', event => {
    event.preventDefault();
    paste(event.clipboardData.getData('text/plain'));
  });
  let spreadsheetUrl = null;
  byId('download-tsv').addEventListener('click', event => {
    if (spreadsheetUrl)
      URL.revokeObjectURL(spreadsheetUrl);
    // With a byte-order mark, by which spreadsheets know UTF-8.
    spreadsheetUrl = URL.createObjectURL(new Blob(['\ufeff', tableText()],
                                                  { type: 'text/tab-separated-values' }));
    event.currentTarget.href = spreadsheetUrl;
  });
  // A spreadsheet's bytes as they are (the program reads them as UTF-8).
  function openSpreadsheet(file) {
    if (running)
      file.arrayBuffer().then(contents => hand(new Uint8Array(contents),
                                               bytes => Module._catalogue_import(bytes.length)));
  }
  const picker = byId('spreadsheet-file');
  byId('open-tsv').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    if (picker.files.length > 0)
      openSpreadsheet(picker.files[0]);
    picker.value = '';
  });
  // Dropped anywhere on the page: a file is opened, a text pasted.
  document.addEventListener('dragover', event => event.preventDefault());
  document.addEventListener('drop', event => {
    event.preventDefault();
    const dropped = event.dataTransfer;
    if (dropped.files.length > 0)
      openSpreadsheet(dropped.files[0]);
    else
      paste(dropped.getData('text/plain'));
  });

  // ---- Leaving the page: the table lives only here until downloaded.
  let unsaved = false;           // the table differs from the latest save
  let notDownloaded = false;     // the latest save was not downloaded
  window.addEventListener('beforeunload', event => {
    if ((running && unsaved) || notDownloaded) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
  download.addEventListener('click', () => { notDownloaded = false; });

  // ---- The journal: the codes the program read this session, kept in the
  // browser's storage after each batch of keys it read, so that a session
  // lost to X, a closed tab or a crash can be brought back. Each page's
  // session keeps its own (two tabs never share one), named by when it
  // started; ten are kept, and whatever its age the newest other one whose
  // table had entries, which a new page offers to bring back. Nothing is
  // removed before this session's journal is stored, and never the one
  // offered: storage too full for this session's keeps the older one. Stored
  // as "ENTRIES,ENDED;" and the codes, one character a code. (An earlier
  // page's two journals, catalogue.journal and catalogue.previous-journal,
  // count as older than any.)
  const journalPrefix = 'catalogue.journal.';
  const earlierNames = ['catalogue.journal', 'catalogue.previous-journal'];
  const journalsKept = 10;
  const ownName = journalPrefix + Date.now() + '.' + Math.random().toString(36).slice(2, 8);
  const bringBackName = 'catalogue.bring-back';  // sessionStorage: bring back at the start
  const bringBack = byId('bring-back');
  const storageNote = byId('storage');
  const session = { entries: 0, ended: false, codes: '' };
  let previous = null;  // the session a bring-back replays: the newest other with entries
  let tookOver = false;
  let readKeys = false;  // the program has read a key of its own
  let pruned = false;

  // Storage that is full or refused is said once, with what is kept.
  function withStorage(use, kind = 'localStorage') {
    try {
      return use(window[kind]);
    } catch (error) {
      if (storageNote.hidden) {
        const full = error.name === 'QuotaExceededError';
        storageNote.textContent = 'Cannot keep the journal (' +
          (full ? 'the browser\'s storage is full'
            : 'the browser refuses its storage: ' + error.message) + ')' +
          (full && previous ? '; the last session\'s ' + entriesText(previous.entries) +
                              ' are kept, not this one\'s' : '');
        storageNote.hidden = false;
      }
      return null;
    }
  }
  const entriesText = entries => entries + (entries === 1 ? ' entry' : ' entries');
  const stored = journal => `${journal.entries},${journal.ended ? 1 : 0};${journal.codes}`;
  function parsed(value) {
    const at = value ? value.indexOf(';') : -1;
    const [entries, ended] = at < 0 ? [] : value.slice(0, at).split(',').map(Number);
    return entries >= 0 ? { entries, ended: ended === 1, codes: value.slice(at + 1) } : null;
  }
  // The other sessions' journals, newest first: { name, journal }.
  function otherJournals(store) {
    const found = [];
    for (let i = 0; i < store.length; ++i) {
      const name = store.key(i);
      const earlier = earlierNames.indexOf(name);
      const started = name.startsWith(journalPrefix) ? Number(name.split('.')[2])
        : earlier >= 0 ? -1 - earlier : NaN;
      if (name !== ownName && !Number.isNaN(started)) {
        const journal = parsed(store.getItem(name));
        if (journal)
          found.push({ name, started, journal });
      }
    }
    return found.sort((a, b) => b.started - a.started);
  }
  // Those that may go to make room: all but the newest with entries.
  function removable(store) {
    const others = otherJournals(store);
    const offered = others.find(other => other.journal.entries > 0);
    return others.filter(other => other !== offered);
  }
  function takeOver() {
    if (tookOver)
      return;
    tookOver = true;
    withStorage(store => {
      previous = otherJournals(store).find(other => other.journal.entries > 0)?.journal ?? null;
    });
  }
  // This session's journal, stored; room made, if need be, from the oldest
  // that may go. Once stored, the journals past the ten kept go.
  function keep() {
    withStorage(store => {
      for (const value = stored(session); ;) {
        try {
          store.setItem(ownName, value);
          break;
        } catch (error) {
          const room = error.name === 'QuotaExceededError' && removable(store).pop();
          if (!room)
            throw error;
          store.removeItem(room.name);
        }
      }
      if (!pruned) {
        pruned = true;
        const others = removable(store);
        const kept = journalsKept - 1 - (others.length < otherJournals(store).length ? 1 : 0);
        for (const other of others.slice(kept))
          store.removeItem(other.name);
      }
    });
  }
  function offer(journal) {
    bringBack.hidden = !journal;
    if (journal)
      bringBack.textContent = 'Bring back the last session (' + entriesText(journal.entries) + ')';
  }
  // Replays `journal` as the program's first keys: up to, not including,
  // the X that ended it.
  function replay(journal) {
    offer(null);
    const codes = journal.ended ? journal.codes.slice(0, -1) : journal.codes;
    const bytes = new Uint8Array(codes.length);
    for (let i = 0; i < codes.length; ++i)
      bytes[i] = codes.charCodeAt(i);
    if (running)
      hand(bytes, () => Module._catalogue_bring_back(bytes.length));
    keys.focus({ preventScroll: true });
  }
  const journal = {
    // What the program read since the last batch, the entries, whether it ended.
    add(codes, entries, ended) {
      takeOver();
      for (let at = 0; at < codes.length; at += 8192)
        session.codes += String.fromCharCode.apply(null, codes.subarray(at, at + 8192));
      session.entries = entries;
      session.ended = ended;
      if (codes.length > 0 && !readKeys) {
        readKeys = true;
        offer(null);
      }
      if (session.codes.length > 0)
        keep();
    },
    // Once the page is up: the previous session, offered while the program
    // has read nothing, or brought back at once when asked before a reload.
    start() {
      takeOver();
      if (withStorage(store => store.getItem(bringBackName), 'sessionStorage')) {
        withStorage(store => store.removeItem(bringBackName), 'sessionStorage');
        if (previous)
          Module.whenWaiting().then(() => replay(previous));
      } else if (running && !readKeys) {
        offer(previous);
      }
    },
    // After X: the session just ended if it had entries, else the one before.
    ended() {
      endedNotice.append(bringBack);
      offer(session.entries > 0 ? session : previous);
    },
  };
  bringBack.addEventListener('click', () => {
    if (!over) {
      replay(previous);
    } else {
      withStorage(store => store.setItem(bringBackName, '1'), 'sessionStorage');
      location.reload();
    }
  });
  pageShown.then(() => setTimeout(() => journal.start()));
  window.addEventListener('pagehide', () => {
    if (running)
      Module._catalogue_keep_journal();
  });

  // The page holds the program's WebAssembly as a string of one character
  // a byte, the byte in its low eight bits (see assemble_page.py), which a
  // Uint8Array keeps of what it is given: no mask, a third less of a loop
  // that runs before the browser has optimized it.
  function programBytes() {
    const text = window.catalogueWasm ?? '';
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  window.Module = {
    // The program's hooks (web_page.cpp).
    // The picture, of which the rectangle at (x, y), w x h, changed.
    cataloguePresent(image, x, y, w, h) {
      painted = true;
      if (sharp) {
        pictureContext.putImageData(image, 0, 0, x, y, w, h);
        paint(x, y, w, h);
      } else {
        // The canvas is still the picture's size: straight on it.
        screen.putImageData(image, 0, 0, x, y, w, h);
        sharpenSoon();
      }
    },
    // Beside the canvas, and in the tab's title as in the window's.
    catalogueMessage(shown) {
      messageText.textContent = shown;
      message.hidden = shown === '';
      document.title = shown === '' ? 'catalogue' : 'catalogue - ' + shown;
    },
    catalogueShowPrompt(prompt) {
      // A live region speaks what changes in it: a prompt that comes again
      // is spoken again as it is written anew.
      spoken.textContent = '';
      spoken.textContent = prompt;
      keys.setAttribute('aria-label', prompt || 'Command keys');
    },
    catalogueShowTyped(typed) {
      line = typed;
      typedShown.textContent = line;
      showLine();
    },
    // Six fields a row, each its length in a byte and then its bytes.
    catalogueShowTable(fields) {
      const rows = [];
      for (let at = 0; at < fields.length;) {
        const row = document.createElement('tr');
        for (let column = 0; column < 6 && at < fields.length; ++column) {
          const cell = document.createElement('td');
          cell.textContent = fromUtf8.decode(fields.subarray(at + 1, at + 1 + fields[at]));
          at += 1 + fields[at];
          row.append(cell);
        }
        rows.push(row);
      }
      tableRows.replaceChildren(...rows);
    },
    catalogueShowUnsaved(changed) { unsaved = changed; },
    catalogueFileSaved(name, bytes) {
      if (downloadUrl)
        URL.revokeObjectURL(downloadUrl);
      downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      download.href = downloadUrl;
      download.download = name;
      download.textContent = 'Download ' + name;
      savedWhen.textContent = '(saved ' + new Date().toLocaleTimeString() + ', ' +
                              bytes.length + ' bytes)';
      saved.hidden = false;
      notDownloaded = true;
    },
    catalogueNextKey() {
      return new Promise(go => {
        keyWait = go;
        tellWaiting();
      });
    },
    catalogueKeyReady() {
      if (keyWait) {
        const go = keyWait;
        keyWait = null;
        go();
      }
    },
    // Between two slices of many keys: once the browser has drawn a frame
    // (at once in a hidden tab, which draws none).
    catalogueNextFrame() {
      return new Promise(go => (document.hidden ? setTimeout(go)
        : requestAnimationFrame(() => setTimeout(go))));
    },
    catalogueJournal(codes, entries, ended) {
      journal.add(codes, entries, ended);
    },
    // Resolves once the program has taken every key so far and waits for the
    // next (the canvas is then up to date and sharp), or has ended.
    whenWaiting() {
      const waits = new Promise(tell => (keyWait || over ? tell() : whenWaiting.push(tell)));
      return Promise.all([waits, pageShown]).then(() => {});
    },
    catalogueEnded() {
      over = true;
      running = false;
      started();
      tellWaiting();
      state.hidden = true;
      canvas.classList.add('ended');
      for (const button of document.querySelectorAll('#command-keys button, #open-tsv, #copy'))
        button.disabled = true;
      journal.ended();
      endedNotice.hidden = false;
      keys.blur();
      byId('restart').focus();
    },

    wasmBinary: programBytes(),
    arguments: [],
    onRuntimeInitialized() {
      if (over)
        return;
      keyNames = Module._catalogue_key_names();
      running = true;
      state.textContent = 'Running: type on the keyboard.';
      document.body.classList.add('running');
      // The field has had the focus from the start (autofocus): focusing it
      // here would lay the page out before its first frame.
    },
    onAbort(what) {
      if (!running) {
        if (typeof WebAssembly !== 'object')
          cannotStart(noWebAssembly);
        else
          failedToLoad(what);
        return;
      }
      running = false;
      over = true;
      started();
      tellWaiting();
      state.textContent = 'The program stopped with an error: ' + what;
      state.classList.add('failed');
      state.hidden = false;
    },
    print(output) { console.log(output); },
    printErr(output) { console.warn(output); },
  };
})();
