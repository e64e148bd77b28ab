// The pages of a cross reference written by vorn --html. The data comes in
// script files that hand their part to vorn.put(): a page opened from disk
// may load scripts, but not read files. Nothing here is fetched from
// anywhere else.
(function () {
  "use strict";

  var store = {};    // kind -> key -> data
  var waiting = {};  // "kind/key" -> callbacks
  var root = "";     // from the page to the site's top directory

  var vorn = (window.vorn = {
    put: function (kind, key, data) {
      (store[kind] = store[kind] || {})[key] = data;
      var id = kind + "/" + key;
      var w = waiting[id];
      if (w) {
        delete waiting[id];
        w.forEach(function (cb) { cb.ok(data); });
      }
    }
  });

  var files = {
    modules: function () { return "data/modules.js"; },
    names: function () { return "data/names.js"; },
    tree: function () { return "data/tree.js"; },
    fd: function (k) { return "data/fd/" + k + ".js"; },
    gd: function (k) { return "data/gd/" + k + ".js"; },
    fl: function (k) { return "data/fl/" + k + ".js"; },
    gl: function (k) { return "data/gl/" + k + ".js"; }
  };

  function have(kind, key) {
    return store[kind] !== undefined && Object.prototype.hasOwnProperty.call(store[kind], key);
  }

  // The data of kind and key, loading its file when it is not there yet.
  function load(kind, key) {
    key = key || 0;
    if (have(kind, key)) return Promise.resolve(store[kind][key]);
    return new Promise(function (ok, fail) {
      var id = kind + "/" + key;
      if (waiting[id]) {
        waiting[id].push({ ok: ok, fail: fail });
        return;
      }
      waiting[id] = [{ ok: ok, fail: fail }];
      var s = document.createElement("script");
      s.src = root + files[kind](key);
      s.onerror = function () {
        var w = waiting[id] || [];
        delete waiting[id];
        w.forEach(function (cb) { cb.fail(new Error("cannot load " + s.src)); });
      };
      document.head.appendChild(s);
    });
  }

  // --- building pages -------------------------------------------------------

  function el(tag, attrs) {
    var e = document.createElement(tag);
    if (attrs) {
      for (var k in attrs) {
        if (k === "text") e.textContent = attrs[k];
        else if (k === "cls") e.className = attrs[k];
        else if (k === "on") for (var ev in attrs.on) e.addEventListener(ev, attrs.on[ev]);
        else e.setAttribute(k, attrs[k]);
      }
    }
    for (var i = 2; i < arguments.length; i++) {
      var c = arguments[i];
      if (c === null || c === undefined) continue;
      e.appendChild(typeof c === "string" ? document.createTextNode(c) : c);
    }
    return e;
  }

  function fnHref(name) { return root + "f.html#" + encodeURIComponent(name); }
  function gvHref(name) { return root + "g.html#" + encodeURIComponent(name); }
  function srcHref(module, line) { return root + "s/" + module + ".html" + (line ? "#L" + line : ""); }

  function modules() { return store.modules[0]; }
  function names() { return store.names[0]; }
  function moduleName(m) {
    var n = modules().names;
    return m >= 0 && m < n.length ? n[m] : "?";
  }
  function typeName(t) {
    var types = modules().types;
    return t >= 0 && t < types.length ? types[t] : "unknown";
  }
  function fnLink(name) { return el("a", { href: fnHref(name), cls: "fn", text: name }); }
  function gvLink(name) { return el("a", { href: gvHref(name), cls: "gv", text: name }); }
  // A module's name, linked to its source when it has one (not [unknown]).
  function moduleLink(m, line) {
    if (m <= 0) return el("span", { cls: "mod", text: moduleName(m) });
    return el("a", { href: srcHref(m, line), cls: "mod", text: moduleName(m), title: modules().paths[m] || "" });
  }

  function show(main, content) {
    main.textContent = "";
    main.appendChild(content);
  }

  function fail(main, err) {
    show(main, el("p", { cls: "note", text: String(err && err.message ? err.message : err) }));
  }

  // --- looking names up -----------------------------------------------------

  // The last chunk whose first name is not after name, or -1.
  function chunkOf(first, name) {
    var lo = 0, hi = first.length - 1, k = -1;
    while (lo <= hi) {
      var mid = (lo + hi) >> 1;
      if (first[mid] <= name) { k = mid; lo = mid + 1; } else hi = mid - 1;
    }
    return k;
  }

  // The first entry of a sorted chunk whose name is not before name.
  function lowerBound(rows, name) {
    var lo = 0, hi = rows.length;
    while (lo < hi) {
      var mid = (lo + hi) >> 1;
      if (rows[mid][0] < name) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  function findEntry(kind, first, name) {
    var k = chunkOf(first, name);
    if (k < 0) return Promise.resolve(null);
    return load(kind, k).then(function (rows) {
      var i = lowerBound(rows, name);
      return i < rows.length && rows[i][0] === name ? rows[i] : null;
    });
  }

  function findFunction(name) { return findEntry("fd", names().functionFirst, name); }
  function findGlobal(name) { return findEntry("gd", names().globalFirst, name); }

  // The first names of the list chunks, every so many detail chunks.
  function listFirst(kind) {
    var n = names();
    var first = kind === "fl" ? n.functionFirst : n.globalFirst;
    var step = n.listChunk / (kind === "fl" ? n.functionChunk : n.globalChunk);
    var out = [];
    for (var i = 0; i < first.length; i += step) out.push(first[i]);
    return out;
  }

  function listChunks(kind) {
    var n = names();
    var count = kind === "fl" ? n.functions : n.globals;
    return Math.ceil(count / n.listChunk);
  }

  // Every row of a list, its chunks loaded side by side.
  function loadList(kind) {
    var parts = [];
    for (var k = 0; k < listChunks(kind); k++) parts.push(load(kind, k));
    return Promise.all(parts).then(function (chunks) { return [].concat.apply([], chunks); });
  }

  // Up to limit names of the list that begin with prefix, in order.
  function withPrefix(kind, prefix, limit) {
    var first = listFirst(kind);
    var k = Math.max(chunkOf(first, prefix), 0);
    var found = [];
    function from(k) {
      if (k >= first.length) return Promise.resolve(found);
      return load(kind, k).then(function (rows) {
        for (var i = lowerBound(rows, prefix); i < rows.length && found.length < limit; i++) {
          if (rows[i][0].lastIndexOf(prefix, 0) !== 0) return found;
          found.push(rows[i]);
        }
        return found.length < limit ? from(k + 1) : found;
      });
    }
    return from(k);
  }

  // --- the search box --------------------------------------------------------

  function searchBox() {
    var place = document.querySelector(".find");
    if (!place) return;
    var input = el("input", { type: "search", id: "find", placeholder: "Go to a function or global\u2026",
                              autocomplete: "off", "aria-label": "Find a name by its beginning" });
    var list = el("ul", { cls: "hits", id: "hits", role: "listbox" });
    place.appendChild(input);
    place.appendChild(list);
    var asked = 0;
    function ready() {
      return Promise.all([load("modules"), load("names")]);
    }
    input.addEventListener("input", function () {
      var prefix = input.value;
      var ask = ++asked;
      if (prefix === "") { list.textContent = ""; return; }
      ready().then(function () {
        return Promise.all([withPrefix("fl", prefix, 20), withPrefix("gl", prefix, 20)]);
      }).then(function (r) {
        if (ask !== asked) return;
        list.textContent = "";
        r[0].forEach(function (row) {
          list.appendChild(el("li", null, el("a", { href: fnHref(row[0]), cls: "fn", text: row[0] + "()" }),
                              el("span", { cls: "kind", text: " function" })));
        });
        r[1].forEach(function (row) {
          list.appendChild(el("li", null, el("a", { href: gvHref(row[0]), cls: "gv", text: row[0] }),
                              el("span", { cls: "kind", text: " global" })));
        });
        if (!list.firstChild) list.appendChild(el("li", { cls: "none", text: "No name begins so." }));
      }).catch(function () {});
    });
    input.addEventListener("keydown", function (e) {
      if (e.key === "Enter") {
        var a = list.querySelector("a");
        if (a) window.location.href = a.href;
      } else if (e.key === "Escape") {
        input.value = "";
        list.textContent = "";
      } else if (e.key === "ArrowDown") {
        var first = list.querySelector("a");
        if (first) { first.focus(); e.preventDefault(); }
      }
    });
    // Up and down walk the hits; Escape goes back to the box.
    list.addEventListener("keydown", function (e) {
      var links = Array.prototype.slice.call(list.querySelectorAll("a"));
      var i = links.indexOf(document.activeElement);
      if (e.key === "ArrowDown" && i + 1 < links.length) { links[i + 1].focus(); e.preventDefault(); }
      else if (e.key === "ArrowUp") { (i > 0 ? links[i - 1] : input).focus(); e.preventDefault(); }
      else if (e.key === "Escape") { input.focus(); e.preventDefault(); }
    });
  }

  // --- the index ------------------------------------------------------------

  // A table that sorts by the column whose head is clicked, filters as one
  // types, and shows its rows a few hundred at a time.
  function sortableTable(opts) {
    var box = el("div", { cls: "list" });
    var filter = el("input", { type: "search", cls: "filter", placeholder: opts.placeholder, "aria-label": opts.placeholder });
    var count = el("span", { cls: "count" });
    var table = el("table", { cls: "rows" });
    var head = el("tr");
    var body = el("tbody");
    var more = el("button", { type: "button", cls: "more", text: "Show more" });
    var rows = opts.rows;
    var shown = [], limit = 500, sortBy = -1, up = true;
    opts.columns.forEach(function (c, i) {
      var th = el("th", { scope: "col", text: c.title, title: "Sort by " + c.title.toLowerCase() });
      th.addEventListener("click", function () {
        if (sortBy === i) up = !up; else { sortBy = i; up = true; }
        Array.prototype.forEach.call(head.children, function (h, j) {
          h.className = j === sortBy ? (up ? "up" : "down") : "";
        });
        refilter();
      });
      head.appendChild(th);
    });
    table.appendChild(el("thead", null, head));
    table.appendChild(body);
    box.appendChild(el("div", { cls: "tools" }, filter, count));
    box.appendChild(table);
    box.appendChild(more);

    function render() {
      body.textContent = "";
      var n = Math.min(shown.length, limit);
      var frag = document.createDocumentFragment();
      for (var i = 0; i < n; i++) frag.appendChild(opts.row(shown[i]));
      body.appendChild(frag);
      count.textContent = shown.length === rows.length ? rows.length + " in all"
        : shown.length + " of " + rows.length;
      more.hidden = shown.length <= limit;
      more.textContent = "Show " + Math.min(500, shown.length - limit) + " more of " + (shown.length - limit);
    }
    function refilter() {
      var q = filter.value.toLowerCase();
      shown = q === "" ? rows.slice() : rows.filter(function (r) { return opts.text(r).toLowerCase().indexOf(q) >= 0; });
      if (sortBy >= 0) {
        var key = opts.columns[sortBy].key, sign = up ? 1 : -1;
        shown.sort(function (a, b) {
          var x = key(a), y = key(b);
          return (x < y ? -1 : x > y ? 1 : 0) * sign;
        });
      }
      limit = 500;
      render();
    }
    filter.addEventListener("input", refilter);
    more.addEventListener("click", function () { limit += 500; render(); });
    refilter();
    return box;
  }

  function moduleRows() {
    // Each file named on the command line, with the headers it followed.
    var rows = [], current = null;
    modules().listing.forEach(function (l, i) {
      var kind = l[0], m = l[1], depth = l[2], name = l[3];
      if (kind === 0) {
        current = { order: rows.length + 1, module: m, name: name, path: modules().paths[m], headers: [] };
        rows.push(current);
      } else if (current) {
        current.headers.push({ kind: kind, module: m, depth: depth, name: name });
      }
    });
    return rows;
  }

  function moduleTable() {
    return sortableTable({
      placeholder: "Filter the files",
      rows: moduleRows(),
      columns: [
        { title: "No.", key: function (r) { return r.order; } },
        { title: "Module", key: function (r) { return r.name; } },
        { title: "Path", key: function (r) { return r.path; } },
        { title: "Headers followed", key: function (r) { return r.headers.length; } }
      ],
      text: function (r) { return r.name + " " + r.path + " " + r.headers.map(function (h) { return h.name; }).join(" "); },
      row: function (r) {
        var hs = el("ul", { cls: "headers" });
        r.headers.forEach(function (h) {
          var item = h.kind === 1 ? el("a", { href: srcHref(h.module), text: h.name, title: modules().paths[h.module] || "" })
            : el("span", { cls: "missing", text: h.name + " (unable to open)" });
          hs.appendChild(el("li", { style: "margin-left:" + (h.depth - 1) * 1.2 + "em" }, item));
        });
        return el("tr", null, el("td", { cls: "num", text: String(r.order) }),
                  el("td", null, el("a", { href: srcHref(r.module), text: r.name })),
                  el("td", { cls: "path", text: r.path }),
                  el("td", null, r.headers.length ? hs : null));
      }
    });
  }

  function functionTable(rows) {
    return sortableTable({
      placeholder: "Filter the functions",
      rows: rows,
      columns: [
        { title: "Function", key: function (r) { return r[0]; } },
        { title: "Module", key: function (r) { return moduleName(r[1]); } },
        { title: "Line", key: function (r) { return r[2]; } },
        { title: "Type", key: function (r) { return typeName(r[3]); } }
      ],
      text: function (r) { return r[0]; },
      row: function (r) {
        return el("tr", null, el("td", null, fnLink(r[0])),
                  el("td", null, r[2] >= 1 ? moduleLink(r[1], r[2]) : el("span", { cls: "mod", text: moduleName(r[1]) })),
                  el("td", { cls: "num", text: r[2] >= 1 ? String(r[2]) : "[NONE]" }),
                  el("td", { cls: "type", text: typeName(r[3]) }));
      }
    });
  }

  function globalTable(rows) {
    return sortableTable({
      placeholder: "Filter the globals",
      rows: rows,
      columns: [
        { title: "Global", key: function (r) { return r[0]; } },
        { title: "Type", key: function (r) { return typeName(r[1]); } },
        { title: "References", key: function (r) { return r[2]; } }
      ],
      text: function (r) { return r[0]; },
      row: function (r) {
        return el("tr", null, el("td", null, gvLink(r[0])), el("td", { cls: "type", text: typeName(r[1]) }),
                  el("td", { cls: "num", text: String(r[2]) }));
      }
    });
  }

  function indexPage(main) {
    var n = names();
    var tabs = [
      { id: "files", title: "Files (" + moduleRows().length + ")" },
      { id: "functions", title: "Functions (" + n.functions + ")" },
      { id: "globals", title: "Globals (" + n.globals + ")" }
    ];
    var bar = el("div", { cls: "tabs", role: "tablist" });
    var pane = el("div", { cls: "pane" });
    var made = {};
    function open(id) {
      Array.prototype.forEach.call(bar.children, function (b) {
        b.setAttribute("aria-selected", b.dataset.tab === id ? "true" : "false");
      });
      pane.textContent = "";
      if (made[id]) { pane.appendChild(made[id]); return; }
      if (id === "files") { made[id] = moduleTable(); pane.appendChild(made[id]); return; }
      pane.appendChild(el("p", { cls: "note", text: "Loading\u2026" }));
      loadList(id === "functions" ? "fl" : "gl").then(function (rows) {
        made[id] = id === "functions" ? functionTable(rows) : globalTable(rows);
        if (current === id) { pane.textContent = ""; pane.appendChild(made[id]); }
      }).catch(function (e) { fail(pane, e); });
    }
    var current = "files";
    tabs.forEach(function (t) {
      bar.appendChild(el("button", { type: "button", role: "tab", "data-tab": t.id, text: t.title,
        on: { click: function () { history.replaceState(null, "", "#" + t.id); current = t.id; open(t.id); } } }));
    });
    var wanted = location.hash.slice(1);
    if (wanted === "functions" || wanted === "globals") current = wanted;
    show(main, el("div", null, el("h1", { text: "Cross reference" }),
                  el("p", { cls: "path" }, "Files, functions and globals of the modules read. ",
                     el("a", { href: root + "tree.html", text: "The call tree" }), " starts from the report's roots."),
                  bar, pane));
    open(current);
  }

  // --- a function -------------------------------------------------------------

  // References grouped by module, as the report groups them; each line
  // number links to its line.
  function refGroups(refs) {
    var box = el("div", { cls: "refs" });
    for (var i = 0; i < refs.length; i += 2) {
      var m = refs[i], lines = refs[i + 1];
      var row = el("div", { cls: "group" }, moduleLink(m), " ");
      lines.forEach(function (l) { row.appendChild(el("a", { href: srcHref(m, l), cls: "line", text: String(l) })); });
      box.appendChild(row);
    }
    return box;
  }

  function lineLinks(module, lines) {
    var span = el("span", { cls: "lines" });
    lines.forEach(function (l) { span.appendChild(el("a", { href: srcHref(module, l), cls: "line", text: String(l) })); });
    return span;
  }

  function section(title, content) {
    return el("section", null, el("h2", { text: title }), content);
  }

  function none() { return el("p", { cls: "none", text: "[NONE]" }); }

  // The name after '#'. One typed by hand may hold a '%' that starts no
  // escape: it is taken as it stands, where decoding would throw and leave
  // the page loading for good.
  function hashName() {
    var h = location.hash.slice(1);
    try { return decodeURIComponent(h); } catch (e) { return h; }
  }

  function functionPage(main) {
    var name = hashName();
    document.title = name + "()";
    findFunction(name).then(function (f) {
      if (!f) { fail(main, "No function is named " + name + "."); return; }
      var m = f[2], origin = f[3];
      var head = el("p", { cls: "path" });
      if (origin >= 1) head.append("Defined in ", moduleLink(m, origin), " at line ", el("a", { href: srcHref(m, origin), text: String(origin) }), ". ");
      else if (origin === 0) head.append("Not defined in the modules read; first met in ", moduleLink(m), ". ");
      else head.append("Only declared by prototypes; first met in ", moduleLink(m), ". ");
      head.append(el("a", { href: root + "tree.html#" + encodeURIComponent(name), text: "Its call tree" }));
      var page = el("article", null, el("h1", null, name + "()  ", el("span", { cls: "type", text: "[" + typeName(f[1]) + "]" })), head);
      page.appendChild(section("Users", f[4].length ? refGroups(f[4]) : none()));
      var by = el("ul", { cls: "callers" });
      f[5].forEach(function (c) { by.appendChild(el("li", null, fnLink(c))); });
      page.appendChild(section("Called by", f[5].length ? by : none()));
      if (f.length > 6) {
        var calls = f[6], params = f[7], locals = f[8], globals = f[9];
        var cl = el("table", { cls: "calls" });
        for (var i = 0; i < calls.length; i += 3)
          cl.appendChild(el("tr", null, el("td", null, fnLink(calls[i])), el("td", null, moduleLink(calls[i + 1]))));
        page.appendChild(section("Calls", calls.length ? cl : none()));
        // A parameter or local leads to the first line it is met on.
        var first = {};
        for (i = 0; i < locals.length; i += 3) first[locals[i]] = locals[i + 2][0];
        var varLink = function (n) {
          return first[n] ? el("a", { href: srcHref(m, first[n]), cls: "var", text: n }) : el("span", { text: n });
        };
        var pl = el("table", { cls: "vars" });
        for (i = 0; i < params.length; i += 2)
          pl.appendChild(el("tr", null, el("td", null, varLink(params[i])), el("td", { cls: "type", text: "[" + typeName(params[i + 1]) + "]" })));
        page.appendChild(section("Input parameters", params.length ? pl : none()));
        var ll = el("table", { cls: "vars" });
        for (i = 0; i < locals.length; i += 3)
          ll.appendChild(el("tr", null, el("td", null, varLink(locals[i])), el("td", { cls: "type", text: "[" + typeName(locals[i + 1]) + "]" }),
                            el("td", null, lineLinks(m, locals[i + 2]))));
        page.appendChild(section("Local variables", locals.length ? ll : none()));
        if (globals.length) {
          var gl = el("table", { cls: "vars" });
          for (i = 0; i < globals.length; i += 3)
            gl.appendChild(el("tr", null, el("td", null, gvLink(globals[i])), el("td", { cls: "type", text: "[" + typeName(globals[i + 1]) + "]" }),
                              el("td", null, lineLinks(m, globals[i + 2]))));
          page.appendChild(section("Global variables", gl));
        }
      } else if (origin >= 1) {
        page.appendChild(el("p", { cls: "note", text: "Its body did not end in its module: no calls or variables were recorded." }));
      }
      show(main, page);
    }).catch(function (e) { fail(main, e); });
  }

  // --- a global -------------------------------------------------------------

  function globalPage(main) {
    var name = hashName();
    document.title = name;
    findGlobal(name).then(function (g) {
      if (!g) { fail(main, "No global is named " + name + "."); return; }
      var by = el("ul", { cls: "callers" });
      g[3].forEach(function (f) { by.appendChild(el("li", null, fnLink(f))); });
      show(main, el("article", null, el("h1", null, name + "  ", el("span", { cls: "type", text: "[" + typeName(g[1]) + "]" })),
                    section("Referred to", refGroups(g[2])),
                    section("Used by functions", g[3].length ? by : none())));
    }).catch(function (e) { fail(main, e); });
  }

  // --- the call tree ----------------------------------------------------------

  // One function's line: its callees are listed when it is opened, from its
  // record, never before; path holds the names from the root down to it.
  function treeNode(name, module, mark, canOpen, path) {
    var li = el("li", { cls: "node" });
    var line = el("div", { cls: "row" });
    var toggle = el("button", { type: "button", cls: "toggle", "aria-expanded": "false", "aria-label": "Callees of " + name });
    if (!canOpen) { toggle.disabled = true; toggle.className = "toggle leaf"; }
    line.appendChild(toggle);
    line.appendChild(el("span", { cls: "col" }, moduleLink(module)));
    line.appendChild(fnLink(name));
    if (mark === "*") line.appendChild(el("span", { cls: "mark", title: "calls itself", text: "*" }));
    if (mark === "^") line.appendChild(el("span", { cls: "onpath", title: "already on the path from the root: not listed again", text: "\u21b0" }));
    li.appendChild(line);
    var kids = null;
    toggle.addEventListener("click", function () {
      if (kids) {
        var open = kids.hidden;
        kids.hidden = !open;
        toggle.setAttribute("aria-expanded", open ? "true" : "false");
        return;
      }
      kids = el("ul", { cls: "tree" });
      li.appendChild(kids);
      toggle.setAttribute("aria-expanded", "true");
      findFunction(name).then(function (f) {
        var calls = f && f.length > 6 ? f[6] : [];
        var below = path.concat([name]);
        for (var i = 0; i < calls.length; i += 3) {
          var callee = calls[i], flag = calls[i + 2];
          if (flag === 0) continue;
          var self = callee === name;
          var onPath = !self && below.indexOf(callee) >= 0;
          kids.appendChild(treeNode(callee, calls[i + 1], self ? "*" : onPath ? "^" : " ", !self && !onPath && flag === 2, below));
        }
        if (!kids.firstChild) kids.appendChild(el("li", { cls: "none", text: "Calls nothing listed." }));
      }).catch(function (e) { kids.appendChild(el("li", { cls: "note", text: String(e.message) })); });
    });
    return li;
  }

  function rootNode(row) {
    // A root from the function list: [name, module, origin, type].
    return treeNode(row[0], row[2] >= 1 ? row[1] : 0, " ", true, []);
  }

  function treePage(main) {
    var t = store.tree[0];
    var chosen = hashName();
    var box = el("div", null, el("h1", { text: "Function tree" }));
    var top = el("ul", { cls: "tree top" });
    if (chosen) {
      box.appendChild(el("p", { cls: "path" }, "From ", fnLink(chosen), " only. ", el("a", { href: "tree.html", text: "From the report's roots" })));
    } else {
      t.messages.forEach(function (m) { box.appendChild(el("p", { cls: "note", text: m })); });
    }
    box.appendChild(top);
    show(main, box);
    var named = chosen ? [chosen] : t.roots;
    Promise.all(named.map(findFunction)).then(function (fs) {
      fs.forEach(function (f) { if (f) top.appendChild(rootNode([f[0], f[2], f[3], f[1]])); });
      if (!t.all || chosen) return;
      // Every function as a root, a thousand at a time.
      return loadList("fl").then(function (rows) {
        rows = rows.filter(function (r) { return r[2] !== -1; });
        var next = 0;
        var more = el("button", { type: "button", cls: "more" });
        function add() {
          var frag = document.createDocumentFragment();
          for (var end = Math.min(rows.length, next + 1000); next < end; next++) frag.appendChild(rootNode(rows[next]));
          top.appendChild(frag);
          more.hidden = next >= rows.length;
          more.textContent = "Show " + Math.min(1000, rows.length - next) + " more roots of " + (rows.length - next);
        }
        more.addEventListener("click", add);
        box.appendChild(more);
        add();
      });
    }).catch(function (e) { fail(main, e); });
  }

  // --- start ------------------------------------------------------------------

  function start() {
    root = document.body.getAttribute("data-root") || "";
    searchBox();
    var page = document.body.getAttribute("data-page");
    var main = document.getElementById("main");
    if (!main) return;
    var pages = { index: indexPage, "function": functionPage, global: globalPage, tree: treePage };
    if (!pages[page]) return;
    pages[page](main);
    if (page === "function" || page === "global" || page === "tree")
      window.addEventListener("hashchange", function () { pages[page](main); });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
