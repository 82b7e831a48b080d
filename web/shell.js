// The page's side of the Tilemoor site. It defines the `Module` object the game's tilemoor.js
// reads (the canvas, where the log goes, what a failed start shows), then loads the game; shows
// the loading look until the game has drawn its first frame; turns the browser's history back
// (a phone's back button) into the game's back key; opens a phone's on-screen keyboard for typed
// play on the word screen (a toggle and a text field out of sight); registers the service worker that keeps the
// site for offline play, after the first frame so that it never slows a start; and, only when
// the address ends in #automation, exposes the script language of the headless runner as
// window.tilemoor for browser tests.
//
// The game exports tilemoor_automation_run, tilemoor_object_rect, tilemoor_back and
// tilemoor_type_text (C), and calls Module.tilemoorAutomationDone(code, message) when a script
// given to tilemoor_automation_run has ended, Module.tilemoorQuit() when the player has chosen to
// quit and Module.tilemoorTextWanted(wanted) each time typed play begins or ends.
'use strict';

(() => {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const message = document.getElementById('message');

  // Settles once the game shows its first frame; fails when the game cannot start.
  let showFirstFrame;
  let failStart;
  const firstFrame = new Promise((resolve, reject) => {
    showFirstFrame = resolve;
    failStart = reject;
  });
  firstFrame.catch(() => {});
  let shown = false;
  let failed = false;

  // Replaces the loading look by the game, once.
  function gameShown() {
    if (shown || failed) return;
    shown = true;
    performance.mark('tilemoor-first-frame');
    loading.classList.add('gone');
    loading.addEventListener('transitionend', () => { loading.hidden = true; }, {once: true});
    showFirstFrame();
    keepOfflineCopy();
  }

  // Shows why the game is not running, over the loading look, once.
  function startFailed(headline, detail) {
    if (failed) return;
    failed = true;
    loading.hidden = false;
    loading.classList.remove('gone');
    loading.classList.add('failed');
    message.textContent = headline;
    if (detail) {
      const small = document.createElement('small');
      small.textContent = detail;
      message.appendChild(small);
    }
    failStart(new Error(headline));
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => {
      console.error('Tilemoor stopped:', what);
      startFailed('Tilemoor stopped.', 'Reload the page to start it again.');
    },
    tilemoorAutomationDone: (code, text) => automationDone(code, text),
    tilemoorQuit: () => leaveGame(),
    tilemoorTextWanted: (wanted) => textWanted(wanted),
    // Every turn of the game's main loop draws a frame, the first one included: the first turn
    // ends with the first frame on the canvas.
    postMainLoop: () => {
      if (!shown) gameShown();
    },
  };

  // The browser's back (a phone's back button) is the game's back key: the page keeps one entry
  // of its own on top of the history and puts it back after each back. Browsers only honour an
  // entry added after the player has touched the page, so the first is added at the first touch
  // or key.
  const backEntry = {tilemoor: 'back'};
  let entryOnTop = history.state && history.state.tilemoor === backEntry.tilemoor;
  function addBackEntry() {
    if (entryOnTop) return;
    history.pushState(backEntry, '');
    entryOnTop = true;
  }
  addEventListener('pointerdown', addBackEntry, true);
  addEventListener('keydown', addBackEntry, true);
  addEventListener('popstate', (event) => {
    if (event.state && event.state.tilemoor === backEntry.tilemoor) {
      entryOnTop = true;  // forward onto the page's own entry again: not a back
      return;
    }
    entryOnTop = false;
    if (shown) Module._tilemoor_back();
    addBackEntry();
  });

  // Typing with a phone's keyboard. A phone opens it only for a text field focused from a tap, so
  // the toggle (shown on touch screens while the game plays typed text) focuses the hidden field
  // and a second tap closes it again. What arrives in the field goes to the game as typed text,
  // then the field is emptied; an input method's composition (a Devanagari syllable built from
  // several keys) goes once, when it is committed.
  const typing = document.getElementById('typing');
  const keysBox = document.getElementById('keys-box');
  const keys = document.getElementById('keys');
  let composing = false;
  function sendTyped() {
    const text = typing.value;
    typing.value = '';
    if (text && shown) Module.ccall('tilemoor_type_text', null, ['string'], [text]);
  }
  function textWanted(wanted) {
    keysBox.classList.toggle('wanted', !!wanted);
    if (!wanted && document.activeElement === typing) typing.blur();
  }
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => {
    composing = false;
    sendTyped();
  });
  typing.addEventListener('input', (event) => {
    if (!composing && !event.isComposing) sendTyped();
  });
  // A hardware key in the field arrives as its text through the field; its keypress must not
  // reach the game's own key handling too, or the letter would be played twice. Its keydown does
  // (Escape, Enter and the focus keys act as elsewhere).
  typing.addEventListener('keypress', (event) => event.stopPropagation());
  typing.addEventListener('focus', () => keys.setAttribute('aria-pressed', 'true'));
  typing.addEventListener('blur', () => {
    keys.setAttribute('aria-pressed', 'false');
    composing = false;
    sendTyped();
  });
  // The toggle keeps the field's focus while pressed, so that its tap decides alone.
  keys.addEventListener('pointerdown', (event) => event.preventDefault());
  keys.addEventListener('mousedown', (event) => event.preventDefault());
  keys.addEventListener('click', () => {
    if (document.activeElement === typing) typing.blur();
    else typing.focus({preventScroll: true});
  });

  // The quit question's yes: back to the page the player came from, past the page's own entry;
  // with none (an installed game's window, a tab opened on the game), the window closes, where
  // the browser lets a page close it.
  function leaveGame() {
    const own = entryOnTop ? 1 : 0;
    if (history.length > 1 + own) history.go(-1 - own);
    else window.close();
  }

  // A crash of the game (a trap in its code) stops it for good: say so rather than leave a
  // frozen picture or an endless loading look. Before the first frame, any error in the game's
  // script is a start that failed.
  addEventListener('error', (event) => {
    const trap = typeof WebAssembly === 'object' && event.error instanceof WebAssembly.RuntimeError;
    const fromGame = /\/tilemoor\.js$/.test(event.filename || '');
    if (trap || (fromGame && !shown)) {
      startFailed('Tilemoor stopped.', 'Reload the page to start it again.');
    }
  });

  // No page zoom, scrolling or long-press menu on the game.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('gesturestart', (event) => event.preventDefault());

  // The service worker, and lasting storage for the record once the game is installed.
  function keepOfflineCopy() {
    if (!('serviceWorker' in navigator)) return;  // not a secure origin, or an old browser
    navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'})
        .catch((error) => console.warn('Tilemoor: no offline copy:', error));
    const installed = matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
    if (installed && navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(() => {});
    }
  }

  // The script language in the page, for browser tests only.
  let automationFinish = null;
  function automationDone(code, text) {
    const finish = automationFinish;
    automationFinish = null;
    if (finish) finish({code, message: text ? String(text) : ''});
  }
  if (location.hash === '#automation') {
    let queue = Promise.resolve();
    window.tilemoor = {
      // Carries out the script lines in the live game, after every earlier run has ended;
      // resolves with {code, message} as the headless runner would end.
      run(text) {
        const result = queue.then(() => firstFrame).then(() => new Promise((resolve) => {
          automationFinish = resolve;
          Module.ccall('tilemoor_automation_run', null, ['string'], [String(text)]);
        }));
        queue = result.catch(() => {});
        return result;
      },
      // The named object's rectangle in CSS pixels of the viewport, or null when no single
      // object has that name.
      rect(name) {
        return firstFrame.then(() => {
          const text = Module.ccall('tilemoor_object_rect', 'string', ['string'], [String(name)]);
          const parts = text ? text.trim().split(/\s+/).map(Number) : [];
          if (parts.length !== 4 || !parts.every(Number.isFinite)) return null;
          const box = canvas.getBoundingClientRect();
          return {x: box.left + parts[0], y: box.top + parts[1], width: parts[2], height: parts[3]};
        });
      },
    };
  }

  function start() {
    if (typeof WebAssembly !== 'object') {
      startFailed('This browser cannot run Tilemoor.', 'It needs a browser with WebAssembly.');
      return;
    }
    const script = document.createElement('script');
    script.src = 'tilemoor.js';
    script.onerror = () => startFailed('Tilemoor could not be loaded.',
                                       'Check the connection and reload the page.');
    document.body.appendChild(script);
  }
  start();
})();
