// Walks sites written by vorn --html in headless Chromium, opened from
// file:// as a reader would: the index's lists, a function, a caller, the
// source at a reference line, three levels of the call tree, the search
// box; and a site of hostile file names and text. Any console error or
// page error fails the walk.
//
// Usage: node walk_site.js VORN EXAMPLES_DIR SCREENSHOT_DIR
//        node walk_site.js --site SITE_DIR
// The second walks any site (a large tree's, say) along a function it picks
// from the site's data: one with callers, locals and callees to open.
// Needs playwright-core (NODE_PATH) and Chromium (CHROMIUM, else
// /usr/bin/chromium).
"use strict";

const { chromium } = require("playwright-core");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const anySite = process.argv[2] === "--site" ? path.resolve(process.argv[3]) : null;
const [vorn, examples, shots] = anySite ? [] : process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vorn-browser-"));

function makeSite(sourceDir, files) {
  const run = path.join(work, path.basename(sourceDir) + "-run");
  fs.cpSync(sourceDir, run, { recursive: true });
  const site = path.join(work, path.basename(sourceDir) + "-site");
  execFileSync(vorn, ["--html", site, ...files], { cwd: run, stdio: ["ignore", "ignore", "inherit"] });
  return site;
}

function url(site, page) {
  return "file://" + site.split(path.sep).map(encodeURIComponent).join("/") + "/" + page;
}

const results = [];
async function step(name, fn) {
  try {
    await fn();
    results.push([name, null]);
    console.log("ok   " + name);
  } catch (e) {
    results.push([name, e]);
    console.log("FAIL " + name + ": " + (e && e.stack ? e.stack : e));
  }
}

function expect(cond, what) {
  if (!cond) throw new Error(what);
}

function readChunk(file) {
  const text = fs.readFileSync(file, "utf8");
  const m = /^vorn\.put\("\w+",\d+,([\s\S]*)\);\n$/.exec(text);
  return JSON.parse(m[1]);
}

// A function of the site with callers, locals, and a callee whose callee
// has callees: [its entry, the callee, the callee's callee].
function pickFunction(site) {
  const fns = new Map();
  const dir = path.join(site, "data", "fd");
  for (let k = 0; k < fs.readdirSync(dir).length; k++)
    for (const f of readChunk(path.join(dir, k + ".js"))) fns.set(f[0], f);
  const opens = (f) => {
    const out = [];
    if (f && f.length > 6) for (let i = 0; i < f[6].length; i += 3) if (f[6][i + 2] === 2 && f[6][i] !== f[0]) out.push(f[6][i]);
    return out;
  };
  for (const f of fns.values()) {
    if (f.length <= 6 || f[5].length === 0 || f[8].length === 0 || !/^\w+$/.test(f[0])) continue;
    for (const c of opens(f)) {
      const d = opens(fns.get(c)).find((n) => n !== f[0]);
      if (d) return [f, c, d];
    }
  }
  throw new Error("no function of the site has callees three levels deep");
}

async function walkAny(page, clean) {
  const [f, callee, below] = pickFunction(anySite);
  const name = f[0];
  await step("the index of " + anySite, async () => {
    await page.goto(url(anySite, "index.html"));
    await page.locator("table.rows tbody tr").first().waitFor();
    await page.getByRole("tab", { name: /Functions/ }).click();
    await page.getByPlaceholder("Filter the functions").fill(name);
    await page.locator("table.rows a", { hasText: new RegExp("^" + name + "$") }).click();
    await page.locator("h1", { hasText: name + "()" }).waitFor();
    clean("index and " + name);
  });
  await step("a caller of " + name, async () => {
    const caller = page.locator("ul.callers a").first();
    const who = await caller.innerText();
    await caller.click();
    await page.locator("h1", { hasText: who + "()" }).waitFor();
    await page.goBack();
    await page.locator("h1", { hasText: name + "()" }).waitFor();
    clean("caller");
  });
  await step("a local's line in the source", async () => {
    const link = page.locator("section", { hasText: "Local variables" }).locator("a.line").first();
    const line = await link.innerText();
    await link.click();
    await page.waitForURL(/s\/\d+\.html#L\d+$/);
    expect((await page.locator("pre.src > span:target").innerText()).startsWith(line), "the line is the target");
    clean("source");
  });
  await step("three levels of the tree below " + name, async () => {
    await page.goto(url(anySite, "tree.html#" + encodeURIComponent(name)));
    for (const n of [name, callee, below]) {
      await page.locator(".row", { has: page.locator("a.fn", { hasText: new RegExp("^" + n + "$") }) })
        .locator("button.toggle:not([disabled])").first().click();
    }
    await page.locator("ul.tree ul.tree ul.tree li").first().waitFor();
    clean("tree");
  });
  await step("the search box", async () => {
    await page.locator("#find").fill(name.slice(0, Math.max(3, name.length - 2)));
    await page.locator("#hits a", { hasText: new RegExp("^" + name + "\\(\\)$") }).waitFor();
    clean("search");
  });
}

async function main() {
  if (anySite) {
    const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
    const page = await browser.newPage({ viewport: { width: 1100, height: 720 } });
    const problems = [];
    page.on("console", (m) => { if (m.type() === "error") problems.push(page.url() + ": " + m.text()); });
    page.on("pageerror", (e) => problems.push(page.url() + ": " + e.message));
    await walkAny(page, (where) => expect(problems.length === 0, where + ": " + problems.join("; ")));
    await browser.close();
    return finish();
  }
  const exampleSite = makeSite(examples, ["*.c"]);

  const odd = path.join(work, "odd");
  fs.mkdirSync(odd);
  fs.copyFileSync(path.join(examples, "res_word.txt"), path.join(odd, "res_word.txt"));
  const oddName = "odd name #1?%\u00e9.c";
  fs.writeFileSync(path.join(odd, oddName),
                   "int shown;\n</script><img src=x onerror=alert(1)>\nint main()\n{\n    shown = other();\n}\n");
  fs.writeFileSync(path.join(odd, "<img src=y onerror=alert(2)>.c"), "int other()\n{\n    return shown;\n}\n");
  const oddSite = makeSite(odd, ["*.c"]);

  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  });
  const page = await browser.newPage({ viewport: { width: 1100, height: 720 } });
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push(page.url() + ": " + m.text()); });
  page.on("pageerror", (e) => problems.push(page.url() + ": " + e.message));
  page.on("dialog", (d) => { problems.push("a dialog opened: " + d.message()); d.dismiss(); });
  const clean = (where) => expect(problems.length === 0, where + ": " + problems.join("; "));

  await step("the index lists the files, with the headers they followed", async () => {
    await page.goto(url(exampleSite, "index.html"));
    await page.locator("table.rows tbody tr").first().waitFor();
    const rows = await page.locator("table.rows tbody tr").allInnerTexts();
    expect(rows.length === 3, "3 modules, not " + rows.length);
    expect(rows[0].includes("main.c") && rows[0].includes("wordfreq.h"), rows[0]);
    clean("index");
  });

  await step("the function list filters as one types and sorts", async () => {
    await page.getByRole("tab", { name: /Functions/ }).click();
    const filter = page.getByPlaceholder("Filter the functions");
    await filter.fill("table");
    const names = await page.locator("table.rows tbody tr td:first-child").allInnerTexts();
    expect(names.join() === "table_add,table_new", names.join());
    await page.locator("th", { hasText: "Line" }).click();
    await page.locator("th", { hasText: "Line" }).click();
    const sorted = await page.locator("table.rows tbody tr td:first-child").allInnerTexts();
    expect(sorted.join() === "table_add,table_new", "by line, descending: " + sorted.join());
    await filter.fill("");
    expect((await page.locator("table.rows tbody tr").count()) === 7, "all 7 again");
    clean("function list");
  });

  await step("a function page shows its users, callers, calls and variables", async () => {
    await page.getByPlaceholder("Filter the functions").fill("table_add");
    await page.locator("table.rows a", { hasText: "table_add" }).click();
    await page.locator("h1", { hasText: "table_add()" }).waitFor();
    const text = await page.locator("article").innerText();
    for (const want of ["Users", "Called by", "split_line", "Calls", "hash", "Local variables", "slot"])
      expect(text.includes(want), "missing " + want);
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, "site-function.png") });
    clean("function page");
  });

  await step("a caller link opens the caller's page", async () => {
    await page.locator("ul.callers a", { hasText: "split_line" }).click();
    await page.locator("h1", { hasText: "split_line()" }).waitFor();
    expect(page.url().endsWith("f.html#split_line"), page.url());
    clean("caller");
  });

  await step("a reference line opens the source at that line", async () => {
    const link = page.locator("section", { hasText: "Local variables" }).locator("a.line").first();
    const line = await link.innerText();
    await link.click();
    await page.waitForURL(/s\/\d+\.html#L\d+$/);
    expect(page.url().endsWith("#L" + line), page.url());
    const target = page.locator("pre.src > span:target");
    expect((await target.count()) === 1, "one line is the target");
    expect((await target.innerText()).startsWith(line), await target.innerText());
    // The search box of a source page loads the name lists itself.
    await page.locator("#find").fill("split");
    await page.locator("#hits a", { hasText: "split_line()" }).waitFor();
    await page.locator("#find").fill("");
    await page.locator("pre.src a", { hasText: "table_add" }).first().click();
    await page.locator("h1", { hasText: "table_add()" }).waitFor();
    clean("source");
  });

  await step("the call tree opens three levels from main", async () => {
    await page.goto(url(exampleSite, "tree.html"));
    await page.locator("ul.tree.top > li").first().waitFor();
    const roots = await page.locator("ul.tree.top > li > .row a.fn").allInnerTexts();
    expect(roots.join() === "main", "roots: " + roots.join());
    for (const name of ["main", "split_line", "table_add"]) {
      await page.locator(".row", { has: page.locator("a.fn", { hasText: new RegExp("^" + name + "$") }) })
        .locator("button.toggle").first().click();
    }
    const deepest = page.locator("ul.tree ul.tree ul.tree .row a.fn", { hasText: "hash" });
    await deepest.waitFor();
    await page.screenshot({ path: path.join(shots, "site-tree.png") });
    clean("tree");
  });

  await step("the search box finds names by their beginning", async () => {
    await page.locator("#find").fill("table_");
    await page.locator("#hits li").first().waitFor();
    const hits = await page.locator("#hits a").allInnerTexts();
    expect(hits.join() === "table_add(),table_new()", hits.join());
    await page.locator("#find").fill("verb");
    await page.locator("#hits a", { hasText: "verbose" }).waitFor();
    await page.locator("#find").press("Enter");
    await page.locator("h1", { hasText: "verbose" }).waitFor();
    expect(page.url().endsWith("g.html#verbose"), page.url());
    expect((await page.locator("article").innerText()).includes("main.c"), "its references by module");
    clean("search");
  });

  await step("odd file names link, and source text stays text", async () => {
    await page.goto(url(oddSite, "index.html"));
    await page.locator("table.rows a", { hasText: oddName }).click();
    await page.locator("h1", { hasText: oddName }).waitFor();
    const line = await page.locator("#L2").innerText();
    expect(line === "2</script><img src=x onerror=alert(1)>", line);
    expect((await page.locator("pre img").count()) === 0, "no image element");
    await page.goto(url(oddSite, "index.html"));
    await page.locator("table.rows a", { hasText: "<img src=y" }).click();
    await page.locator("h1", { hasText: "<img src=y onerror=alert(2)>.c" }).waitFor();
    // A '%' typed after '#' that starts no escape is a name like any other.
    await page.goto(url(oddSite, "f.html#100%"));
    await page.locator("p.note", { hasText: "No function is named 100%." }).waitFor();
    await page.goto(url(oddSite, "f.html#other"));
    await page.locator("h1", { hasText: "other()" }).waitFor();
    await page.locator("section", { hasText: "Users" }).locator("a.mod", { hasText: oddName }).click();
    await page.locator("h1", { hasText: oddName }).waitFor();
    clean("odd names");
  });

  await browser.close();
  finish();
}

function finish() {
  fs.rmSync(work, { recursive: true, force: true });
  const failed = results.filter((r) => r[1]).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log("FAIL " + (e && e.stack ? e.stack : e));
  console.log("0 passed, 1 failed");
  process.exit(1);
});
