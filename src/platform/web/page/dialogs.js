// The page's dialogs and message boxes, built from the program's dialog
// templates (positions in dialog units: 1.5 px across, 1.625 px down) and
// kept showing the state the program holds. What the player does is queued
// for the program to fetch: {kind: 1 click | 2 check | 3 select, id, value}.
Module['ztDialogs'] = (function () {
  'use strict';
  var UX = 1.5, UY = 1.625, CAPTION = 22, LINE = 13;
  var open = {};      // handle -> {root, controls: [{def, el, input}], events}
  var order = [];     // handles, the top one last
  var box = null;     // {root, answer}

  function layer() {
    var stage = document.getElementById('stage') || document.body;
    var el = document.getElementById('dialogs');
    if (!el) {
      el = document.createElement('div');
      el.id = 'dialogs';
      el.style.cssText = 'position:absolute;inset:0;display:flex;align-items:center;' +
          'justify-content:center;background:rgba(0,0,0,0.35);z-index:10;';
      stage.appendChild(el);
    }
    el.style.display = (order.length || box) ? 'flex' : 'none';
    // The keys are the dialog's, except under a modeless one (the key
    // capture), which waits for the game to read them.
    var top = order.length ? open[order[order.length - 1]] : null;
    Module.ztDialogOpen = !!(box || (top && !top.modeless));
    return el;
  }

  function frame(caption, width, height) {
    var root = document.createElement('div');
    root.setAttribute('role', 'dialog');
    root.style.cssText = 'position:absolute;background:#d4d0c8;color:#000;' +
        'font:11px/1.2 sans-serif;border:2px outset #fff;box-shadow:4px 4px 12px #000;' +
        'width:' + width + 'px;height:' + (height + CAPTION) + 'px;';
    var title = document.createElement('div');
    title.textContent = caption;
    title.style.cssText = 'height:' + CAPTION + 'px;line-height:' + CAPTION + 'px;' +
        'padding:0 6px;background:#0a246a;color:#fff;font-weight:bold;overflow:hidden;';
    root.appendChild(title);
    var body = document.createElement('div');
    body.style.cssText = 'position:relative;width:' + width + 'px;height:' + height + 'px;';
    root.appendChild(body);
    return {root: root, body: body};
  }

  function place(el, c) {
    el.style.position = 'absolute';
    el.style.left = Math.round(c.x * UX) + 'px';
    el.style.top = Math.round(c.y * UY) + 'px';
    el.style.width = Math.round(c.w * UX) + 'px';
    el.style.height = Math.round(c.h * UY) + 'px';
    el.style.boxSizing = 'border-box';
    el.style.margin = '0';
  }

  function label(text) {
    // "&OK": the ampersand marks the access key; "&&" is a plain one.
    return String(text).replace(/&&/g, '\u0000').replace(/&/g, '').replace(/\u0000/g, '&');
  }

  function build(d, c, handle) {
    var el, input = null;
    var push = function (kind, value) { d.events.push({kind: kind, id: c.id, value: value}); };
    switch (c.kind) {
      case 'button':
        el = input = document.createElement('button');
        el.type = 'button';
        el.style.font = 'inherit';
        el.style.whiteSpace = 'nowrap';
        el.style.overflow = 'hidden';
        el.style.padding = '0 2px';
        el.textContent = label(c.text);
        el.addEventListener('click', function () { push(1, 0); });
        break;
      case 'check':
      case 'radio': {
        el = document.createElement('label');
        el.style.display = 'flex';
        el.style.alignItems = 'center';
        el.style.whiteSpace = 'nowrap';
        input = document.createElement('input');
        input.type = c.kind === 'check' ? 'checkbox' : 'radio';
        if (c.kind === 'radio') input.name = 'zt-' + handle + '-' + c.group;
        input.style.margin = '0 4px 0 0';
        input.addEventListener('change', function () {
          push(2, input.checked ? 1 : 0);
        });
        el.appendChild(input);
        el.appendChild(document.createTextNode(label(c.text)));
        break;
      }
      case 'group':
        el = document.createElement('fieldset');
        el.style.border = '1px groove #fff';
        el.style.padding = '0';
        var legend = document.createElement('legend');
        legend.textContent = label(c.text);
        legend.style.padding = '0 3px';
        el.appendChild(legend);
        break;
      case 'list':
      case 'dropdown':
        el = input = document.createElement('select');
        el.style.font = 'inherit';
        if (c.kind === 'list') el.size = Math.max(2, Math.floor(c.h * UY / 16));
        el.addEventListener('change', function () { push(3, el.selectedIndex); });
        break;
      case 'icon':
        el = document.createElement('canvas');
        if (c.icon) {
          el.width = c.icon.w;
          el.height = c.icon.h;
          var img = el.getContext('2d').createImageData(c.icon.w, c.icon.h);
          img.data.set(c.icon.rgba);
          el.getContext('2d').putImageData(img, 0, 0);
        }
        break;
      default:
        el = document.createElement('div');
        // A one-line text stays one line, as the template placed it.
        el.style.whiteSpace = c.h * UY < 2 * LINE ? 'pre' : 'pre-wrap';
        el.style.textAlign = c.kind === 'centered' ? 'center' : 'left';
        el.textContent = label(c.text);
    }
    place(el, c);
    if (c.kind === 'icon') { el.style.width = c.icon ? c.icon.w + 'px' : ''; el.style.height = c.icon ? c.icon.h + 'px' : ''; }
    return {def: c, el: el, input: input};
  }

  function apply(d, state) {
    state.controls.forEach(function (s, i) {
      var c = d.controls[i];
      if (!c) return;
      var off = !state.enabled || !s.enabled;
      if (c.input) c.input.disabled = off;
      switch (c.def.kind) {
        case 'check':
        case 'radio':
          if (c.input.checked !== s.checked) c.input.checked = s.checked;
          c.el.lastChild.textContent = label(s.text);
          break;
        case 'button':
          c.el.textContent = label(s.text);
          break;
        case 'list':
        case 'dropdown': {
          var same = c.el.options.length === s.items.length;
          for (var k = 0; same && k < s.items.length; k++) same = c.el.options[k].text === s.items[k];
          if (!same) {
            c.el.innerHTML = '';
            s.items.forEach(function (t) {
              var o = document.createElement('option');
              o.text = t;
              c.el.add(o);
            });
          }
          if (c.el.selectedIndex !== s.selected) c.el.selectedIndex = s.selected;
          break;
        }
        case 'group':
          c.el.firstChild.textContent = label(s.text);
          break;
        case 'icon':
          break;
        default:
          if (c.el.textContent !== label(s.text)) c.el.textContent = label(s.text);
      }
      if (c.fitted !== s.text && c.def.kind !== 'list' && c.def.kind !== 'dropdown' &&
          c.def.kind !== 'icon') {
        c.fitted = s.text;
        fit(c.el);
      }
    });
  }

  // Back to the dialog below, or to the game.
  function refocus() {
    if (order.length) focusFirst(open[order[order.length - 1]].root);
    else document.getElementById('canvas').focus();
  }

  // The page's font is wider than the one the templates were laid out
  // for: a text that would overflow its control gets a smaller size.
  function fit(el) {
    if (!el.isConnected) return;
    el.style.fontSize = '';
    for (var size = 11; size > 8 && el.scrollWidth > el.clientWidth; size -= 0.5)
      el.style.fontSize = size - 0.5 + 'px';
  }

  function focusFirst(root) {
    var first = root.querySelector('button:not([disabled]), input:not([disabled]), select:not([disabled])');
    if (first) first.focus();
  }

  return {
    open: function (tmpl, state) {
      var f = frame(tmpl.caption, Math.round(tmpl.width * UX), Math.round(tmpl.height * UY));
      var d = {root: f.root, controls: [], events: [], modeless: !!tmpl.modeless};
      tmpl.controls.forEach(function (c) {
        var built = build(d, c, tmpl.handle);
        d.controls.push(built);
        f.body.appendChild(built.el);
      });
      // Escape is the dialog's Cancel button where it has one (id 2); Enter
      // presses the focused button, or else the default one (OK).
      if (!d.modeless) {
        f.root.addEventListener('keydown', function (e) {
          if (e.key === 'Escape') {
            d.controls.forEach(function (c) {
              if (c.def.id === 2 && c.def.kind === 'button' && !c.input.disabled)
                d.events.push({kind: 1, id: 2, value: 0});
            });
            e.preventDefault();
          } else if (e.key === 'Enter' && !e.altKey && e.target.tagName !== 'BUTTON') {
            d.controls.forEach(function (c) {
              if (c.def['default'] && c.def.kind === 'button' && !c.input.disabled)
                d.events.push({kind: 1, id: c.def.id, value: 0});
            });
            e.preventDefault();
          }
          e.stopPropagation();
        });
      }
      open[tmpl.handle] = d;
      order.push(tmpl.handle);
      layer().appendChild(f.root);
      apply(d, state);
      if (d.modeless) {
        // Off the owner's controls, so the key the player is asked for
        // does not press one of them too.
        f.root.tabIndex = -1;
        f.root.focus();
      } else {
        focusFirst(f.root);
      }
    },
    sync: function (handle, state) {
      if (open[handle]) apply(open[handle], state);
    },
    next: function (handle) {
      var d = open[handle];
      return d && d.events.length ? d.events.shift() : null;
    },
    close: function (handle) {
      var d = open[handle];
      if (!d) return;
      d.root.remove();
      delete open[handle];
      order = order.filter(function (h) { return h !== handle; });
      layer();
      refocus();
    },
    box: function (text, caption, yesNo, defaultNo) {
      var lines = String(text).split('\n');
      var width = 360;
      var f = frame(caption, width, 60 + 16 * lines.length);
      var msg = document.createElement('div');
      msg.style.cssText = 'padding:14px 16px;white-space:pre-wrap;';
      msg.textContent = text;
      f.body.appendChild(msg);
      var row = document.createElement('div');
      row.style.cssText = 'position:absolute;bottom:10px;left:0;right:0;text-align:center;';
      f.body.appendChild(row);
      box = {root: f.root, answer: 0};
      var buttons = yesNo ? [['Yes', 6], ['No', 7]] : [['OK', 1]];
      var made = buttons.map(function (b) {
        var el = document.createElement('button');
        el.type = 'button';
        el.textContent = b[0];
        el.style.cssText = 'min-width:72px;margin:0 6px;';
        el.addEventListener('click', function () { box.answer = b[1]; });
        row.appendChild(el);
        return el;
      });
      f.root.addEventListener('keydown', function (e) {
        if (e.key === 'Escape') box.answer = yesNo ? 7 : 1;
        e.stopPropagation();
      });
      layer().appendChild(f.root);
      made[yesNo && defaultNo ? 1 : 0].focus();
    },
    boxAnswer: function () { return box ? box.answer : 1; },
    closeBox: function () {
      if (box) box.root.remove();
      box = null;
      layer();
      refocus();
    },
  };
})();
