'use strict';
// The page around the program (catalogue.js): paints the program's screen on
// the canvas when the program asks for it, hands the keyboard to the program,
// offers each saved data.dat for download and shows the program's messages.
// Nothing runs while the program waits for a key.
(function () {
  const width = 640;
  const height = 480;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(width, height);
  const imageWords = new Uint32Array(image.data.buffer);
  const colours = new Uint32Array(16);
  const keys = document.getElementById('keys');
  const state = document.getElementById('state');
  const message = document.getElementById('message');
  const saved = document.getElementById('saved');
  const download = document.getElementById('download');
  const savedWhen = document.getElementById('saved-when');
  const endedNotice = document.getElementById('ended');

  let running = false;  // the program takes keys
  let over = false;     // the program has ended
  let downloadUrl = null;
  // While the program waits for a key: what lets it go on.
  let resume = null;
  // Those who asked to know when the program next waits.
  const whenWaiting = [];
  // The modifiers of the latest keyboard event, for the text that follows it.
  let held = 0;

  // The largest whole number of device pixels per screen pixel that fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    const scale = Math.max(1, Math.floor(Math.min(box.width * ratio / width,
                                                  box.height * ratio / height)));
    canvas.style.width = (width * scale / ratio) + 'px';
    canvas.style.height = (height * scale / ratio) + 'px';
  }
  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);  // zooming changes the device pixel ratio
  fit();

  // Bit 0 Ctrl, 1 Alt (not AltGr), 2 Meta, 3 AltGr, as the program reads them.
  function modifiers(event) {
    const altGraph = event.getModifierState('AltGraph');
    return (event.ctrlKey ? 1 : 0) | (event.altKey && !altGraph ? 2 : 0) |
           (event.metaKey ? 4 : 0) | (altGraph ? 8 : 0);
  }

  // The program's buffer for the texts of an event: the key's name and its
  // code in the first two quarters, typed text in the second half.
  let eventTexts = 0;
  function place(text, quarter, quarters) {
    Module.stringToUTF8(text, eventTexts + quarter * 256, quarters * 256);
    return eventTexts + quarter * 256;
  }

  function giveText(text) {
    if (running && text)
      Module._catalogue_text(place(text, 2, 2), held);
  }

  // Keys that give no text go to the program from keydown; it says whether
  // the browser is to leave the key alone.
  document.addEventListener('keydown', event => {
    held = modifiers(event);
    if (!running || event.isComposing || event.keyCode === 229)
      return;
    if (event.key === 'Enter' && (held & 2)) {
      // Alt+Enter: the screen alone on the display, and back, as in the window.
      event.preventDefault();
      if (!event.repeat)
        document.fullscreenElement ? document.exitFullscreen() : stage.requestFullscreen();
      return;
    }
    if (document.activeElement !== keys)
      keys.focus();  // so that the key's text, if any, comes to the field
    const given = Module._catalogue_keydown(place(event.key, 0, 1), place(event.code, 1, 1), held);
    if (given === 2)
      event.preventDefault();
  });
  document.addEventListener('keyup', event => { held = modifiers(event); });
  window.addEventListener('blur', () => { held = 0; });

  // Text comes from the field's input events: typed, from a layout or an
  // input method. The field stays empty.
  keys.addEventListener('beforeinput', event => {
    if (event.inputType === 'insertText' && !event.isComposing) {
      event.preventDefault();
      giveText(event.data);
    } else if (event.inputType !== 'insertCompositionText' && event.cancelable) {
      event.preventDefault();  // pasting, deleting, undoing: no keys
    }
  });
  keys.addEventListener('input', event => {
    // Only where beforeinput could not keep the text out of the field.
    if (event.isComposing)
      return;
    if (event.inputType === 'insertText')
      giveText(keys.value);
    keys.value = '';
  });
  keys.addEventListener('compositionend', event => {
    giveText(event.data);
    keys.value = '';
  });
  // Wherever the user clicks, the keys keep going to the program.
  document.addEventListener('pointerup', event => {
    if (running && !event.target.closest('a, button'))
      keys.focus();
  });
  document.getElementById('restart').addEventListener('click', () => location.reload());

  window.Module = {
    // The program's hooks (web_page.cpp).
    // Colour numbers through the palette into the image, whose words are
    // RGBA bytes in little-endian order.
    cataloguePresent(pixels, palette) {
      for (let i = 0; i < 16; ++i)
        colours[i] = 0xff000000 | (palette[3 * i + 2] << 16) | (palette[3 * i + 1] << 8) |
                     palette[3 * i];
      for (let i = 0; i < pixels.length; ++i)
        imageWords[i] = colours[pixels[i] & 15];
      context.putImageData(image, 0, 0);
    },
    // Beside the canvas, and in the tab's title as in the window's.
    catalogueMessage(text) {
      message.textContent = text;
      message.hidden = text === '';
      document.title = text === '' ? 'catalogue' : 'catalogue - ' + text;
    },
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
    },
    catalogueNextKey() {
      return new Promise(resolve => {
        resume = resolve;
        document.body.dataset.program = 'waiting';
        whenWaiting.splice(0).forEach(tell => tell());
      });
    },
    catalogueKeyReady() {
      if (resume) {
        const go = resume;
        resume = null;
        document.body.dataset.program = 'working';
        go();
      }
    },
    // Resolves once the program has taken every key so far and waits for the
    // next (the canvas is then up to date), or has ended.
    whenWaiting() {
      return new Promise(tell => (resume || over ? tell() : whenWaiting.push(tell)));
    },
    catalogueEnded() {
      document.body.dataset.program = 'ended';
      over = true;
      whenWaiting.splice(0).forEach(tell => tell());
      running = false;
      state.hidden = true;
      canvas.classList.add('ended');
      endedNotice.hidden = false;
      keys.blur();
      document.getElementById('restart').focus();
    },

    arguments: [],
    onRuntimeInitialized() {
      eventTexts = Module._catalogue_event_texts();
      running = true;
      state.textContent = 'Running: type on the keyboard.';
      keys.focus();
    },
    onAbort(what) {
      running = false;
      over = true;
      whenWaiting.splice(0).forEach(tell => tell());
      state.textContent = 'The program stopped with an error: ' + what;
    },
    print(text) { console.log(text); },
    printErr(text) { console.warn(text); },
  };
})();
