// The page around the program: its parameters, the canvas's scale, the
// trace on the console, and what the page shows when the program ends.
//
// Parameters: script=<url> plays the script (the --script format) on the
// virtual clock; trace=1 writes "trace {...}" lines to the console; scale,
// effects_volume, music_volume and gamepad_deadzone override the settings
// kept in localStorage under "zentrova/settings" (a JSON object).
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var settings = {};
  try {
    settings = JSON.parse(window.localStorage.getItem('zentrova/settings') || '{}') || {};
  } catch (e) {
    settings = {};
  }
  ['scale', 'effects_volume', 'music_volume', 'gamepad_deadzone'].forEach(function (name) {
    if (params.has(name)) settings[name] = params.get(name);
  });

  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');

  function fit() {
    var w = window.innerWidth, h = window.innerHeight;
    var most = Math.max(1, Math.floor(Math.min(w / 640, h / 480)));
    var asked = Math.floor(Number(settings.scale) || 0);
    var scale = asked >= 1 ? Math.min(asked, most) : most;
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
    canvas.style.left = Math.floor((w - 640 * scale) / 2) + 'px';
    canvas.style.top = Math.floor((h - 480 * scale) / 2) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function show(text) {
    status.textContent = text;
    status.className = text ? '' : 'hidden';
  }

  var started = 0;
  var args = [];
  var scriptUrl = params.get('script');
  var traceLine = '';

  var Module = window.Module = {
    canvas: canvas,
    arguments: args,
    ztSettings: settings,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    preRun: [function () {
      started = performance.now();
      if (params.get('trace') === '1') {
        // The trace goes to a device that writes each line to the console.
        FS.createDevice('/dev', 'trace', null, function (c) {
          if (c === 10) {
            console.log('trace ' + traceLine);
            traceLine = '';
          } else if (c !== null && c !== undefined) {
            traceLine += String.fromCharCode(c);
          }
        });
        args.push('--trace', '/dev/trace');
      }
      if (params.has('max-frames')) args.push('--max-frames', params.get('max-frames'));
      if (scriptUrl) {
        Module.addRunDependency('script');
        fetch(scriptUrl).then(function (r) {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.text();
        }).then(function (text) {
          FS.writeFile('/script.txt', text);
          args.push('--script', '/script.txt');
          Module.removeRunDependency('script');
        }).catch(function (e) {
          show('Cannot load the script ' + scriptUrl + ': ' + e.message);
          console.error('zentrova: cannot load the script ' + scriptUrl + ': ' + e.message);
        });
      }
    }],
    onRuntimeInitialized: function () { show(''); },
    ztFirstFrame: function () {
      if (!Module.ztFirstFrameMs) {
        Module.ztFirstFrameMs = performance.now();
        console.log('first frame ' + Math.round(Module.ztFirstFrameMs) + ' ms after navigation');
      }
    },
    onExit: function (code) {
      console.log('zentrova exited ' + code);
      Module.ztExitCode = code;
      // A scripted run leaves its last frame on show for whoever looks.
      if (!scriptUrl) show(code === 0 ? 'Zentrova has ended. Reload the page to play again.'
                                       : 'Zentrova stopped (status ' + code + '). See the console.');
    },
    onAbort: function (what) {
      show('Zentrova stopped: ' + what);
    },
  };
  window.addEventListener('error', function (e) {
    console.error('zentrova: ' + e.message);
    if (String(e.message).indexOf('WebGL') >= 0) show('This browser has no WebGL 2.');
  });
})();
