// Starts Lorvane in the page: loads the WebAssembly module with a progress bar, binds
// window.lorvane to the automation interface, shows notices (a lost WebGL context that does not
// come back, a fatal error, a blocked link, a new version) and registers the service worker.
//
// window.lorvane
//   send(commandObjectOrJsonText) -> reply object (synchronous)
//   stats() -> {frames, meanMs, maxMs, lastMs, fps, width, height, manual, gpu, memoryBytes, heapUsedBytes}
//   resetStats()
//   ready: a promise, resolved when the first frame is drawn (in ?manual mode: when the scene is
//          built and waits for `step`)
//   firstFrameMs: performance.now() when the first frame was drawn, null before
'use strict';
(function () {
  const loader = document.getElementById('loader');
  const fill = loader.querySelector('.fill');
  const status = loader.querySelector('.status');
  const notice = document.getElementById('notice');
  const canvas = document.getElementById('canvas');
  let module = null;
  let readyResolve;
  let lostTimer = 0;

  function progress(fraction, text) {
    const f = Math.max(0, Math.min(1, fraction));
    fill.style.transform = 'scaleX(' + f + ')';
    loader.setAttribute('aria-valuenow', String(Math.round(f * 100)));
    if (text) status.textContent = text;
  }

  function hideLoader() {
    progress(1);
    loader.classList.add('done');
    setTimeout(function () { loader.hidden = true; }, 400);
  }

  function showNotice(text, options) {
    const opts = options || {};
    notice.querySelector('.text').textContent = text;
    const link = notice.querySelector('.link');
    link.hidden = !opts.link;
    if (opts.link) {
      link.href = opts.link;
      link.textContent = opts.link;
    }
    notice.querySelector('.reload').hidden = !opts.reload;
    notice.querySelector('.dismiss').hidden = !!opts.fatal;
    notice.hidden = false;
  }

  function hideNotice() { notice.hidden = true; }

  notice.querySelector('.reload').addEventListener('click', function () { window.location.reload(); });
  notice.querySelector('.dismiss').addEventListener('click', hideNotice);
  notice.querySelector('.link').addEventListener('click', function () { setTimeout(hideNotice, 0); });

  function fatal(text) {
    status.textContent = 'Lorvane could not start.';
    showNotice(text, { reload: true, fatal: true });
  }

  // Called by the C++ side.
  window.lorvaneShell = {
    ready: function (manual) {
      if (manual) {
        hideLoader();
        readyResolve();
      } else {
        progress(0.95, 'Drawing…');
      }
    },
    firstFrame: function () {
      window.lorvane.firstFrameMs = performance.now();
      hideLoader();
      readyResolve();
    },
    notice: function (text, reload) { showNotice(text, { reload: reload, fatal: reload }); },
    contextLost: function (lost) {
      clearTimeout(lostTimer);
      if (lost) {
        // Browsers usually restore a lost context within a moment; say so if this one does not.
        lostTimer = setTimeout(function () {
          showNotice('The browser took away the graphics of this page. Reload it to go on.', { reload: true });
        }, 4000);
      } else {
        hideNotice();
      }
    },
    offerLink: function (href) { showNotice('Your browser blocked opening the link. Open it here:', { link: href }); },
  };

  function callText(fn, text) {
    const bytes = module.lengthBytesUTF8(text) + 1;
    const ptr = module._malloc(bytes);
    try {
      module.stringToUTF8(text, ptr, bytes);
      return module.UTF8ToString(fn(ptr));
    } finally {
      module._free(ptr);
    }
  }

  window.lorvane = {
    firstFrameMs: null,
    ready: new Promise(function (resolve) { readyResolve = resolve; }),
    send: function (command) {
      if (!module) return { ok: false, error: 'Lorvane is still loading' };
      let text;
      if (typeof command === 'string') {
        text = command;
      } else {
        try {
          text = JSON.stringify(command);
        } catch (e) {
          return { ok: false, error: 'The command cannot be written as JSON: ' + e.message };
        }
        if (text === undefined) return { ok: false, error: 'The command cannot be written as JSON' };
      }
      return JSON.parse(callText(module._lv_send, text));
    },
    stats: function () { return module ? JSON.parse(module.UTF8ToString(module._lv_stats())) : null; },
    resetStats: function () { if (module) module._lv_reset_stats(); },
  };

  // The module's bytes with progress, compiled while they arrive where the browser can.
  function instantiate(imports) {
    return fetch('lorvane.wasm', { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('lorvane.wasm: HTTP ' + response.status);
      const total = Number(response.headers.get('Content-Length')) || 0;
      const streaming = typeof WebAssembly.instantiateStreaming === 'function' &&
        (response.headers.get('Content-Type') || '').split(';')[0].trim() === 'application/wasm';
      if (!response.body || !total) {
        progress(0.5, 'Loading…');
        return streaming ? WebAssembly.instantiateStreaming(response, imports)
          : response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
      }
      const reader = response.body.getReader();
      let loaded = 0;
      const chunks = [];
      const counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) {
              progress(0.85, 'Starting…');
              controller.close();
              return;
            }
            loaded += part.value.byteLength;
            progress(0.05 + 0.8 * Math.min(1, loaded / total));
            if (!streaming) chunks.push(part.value);
            controller.enqueue(part.value);
          });
        },
      });
      const counting = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
      if (streaming) return WebAssembly.instantiateStreaming(counting, imports);
      return counting.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    });
  }

  if (typeof WebAssembly !== 'object' || typeof createLorvane !== 'function') {
    fatal('This browser cannot run Lorvane: it lacks WebAssembly, or the page did not load completely.');
    return;
  }

  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  progress(0.05, 'Loading…');

  const moduleArgs = {
    canvas: canvas,
    print: function (text) { console.info(text); },
    printErr: function (text) { console.warn(text); },
    instantiateWasm: function (imports, done) {
      instantiate(imports).then(function (result) {
        done(result.instance, result.module);
      }, function (error) {
        fatal('Lorvane could not be loaded: ' + (error && error.message ? error.message : error));
      });
      return {};
    },
    onAbort: function (what) { fatal('Lorvane stopped after an internal error (' + what + ').'); },
    // Before main() runs: the page can talk to the module from its first frame on.
    onRuntimeInitialized: function () {
      module = moduleArgs;
      window.addEventListener('online', function () { module._lv_set_online(1); });
      window.addEventListener('offline', function () { module._lv_set_online(0); });
    },
  };
  createLorvane(moduleArgs).catch(function (error) {
    fatal('Lorvane could not start: ' + (error && error.message ? error.message : error));
  });

  // Offline start and updates. A new worker takes over at once; a page that was already
  // controlled by an older one offers to reload.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    const hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (hadController) showNotice('A new version of Lorvane is ready.', { reload: true });
    });
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js', { scope: './' }).catch(function (error) {
        console.info('Offline use is not available: ' + error.message);
      });
    });
  }
})();
