// What the browser tests of the tool's pages share: Debian's chromium, headless, driven by
// puppeteer-core; the checks and their count; a page opened from disk that records every
// console error and network request; whether each chart of a page is drawn, and how its axes
// and series are laid out.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

export function option(name) {
  const index = process.argv.indexOf(name);
  return index > 0 ? process.argv[index + 1] : undefined;
}

function findChromium() {
  const given = option("--chromium") || process.env.CHROMIUM;
  if (given) return given;
  for (const directory of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(directory, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("chromium is not on PATH; give it with --chromium PATH or CHROMIUM");
}

// Counts the checks; each failed one prints a line starting with "FAILED:".
export class Checks {
  passed = 0;
  failed = 0;

  check(what, condition, detail = "") {
    if (condition) {
      ++this.passed;
    } else {
      ++this.failed;
      console.log(`FAILED: ${what}${detail ? `: ${detail}` : ""}`);
    }
  }

  // Prints the counts and ends the process with the outcome.
  finish() {
    console.log(`${this.passed} passed, ${this.failed} failed`);
    process.exit(this.failed === 0 ? 0 : 1);
  }
}

// Runs `use(browser)` with a headless chromium of a fresh profile, removed afterwards.
export async function withBrowser(use) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "type274-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    ignoreDefaultArgs: true,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
           ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  });
  try {
    return await use(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Opens the page file and waits until its script has set `window[builtGlobal]`. Returns the
// page, whether it was built, and the console errors, page errors and requests that did not
// stay on the disk.
export async function openPage(browser, file, builtGlobal) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (message) => { if (message.type() === "error") problems.push(message.text()); });
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("requestfailed", (request) => problems.push(`request failed: ${request.url()}`));
  page.on("request", (request) => {
    if (!request.url().startsWith("file:")) problems.push(`network request: ${request.url()}`);
  });
  await page.setViewport({ width: 1200, height: 900 });
  await page.goto(pathToFileURL(file).href, { waitUntil: "load" });
  const built = await page.waitForFunction((name) => window[name] !== undefined, { timeout: 20000 }, builtGlobal)
    .then(() => true, () => false);
  return { page, built, problems };
}

// Every chart box of the page (`.chart` with data-chart naming it in `window[global].charts`),
// in the page's order, with the number of its series that have a value, and the labels of
// those whose colour is nowhere on its canvas.
export async function drawnCharts(page, global) {
  return page.evaluate((global) => {
    const near = (a, b) => Math.abs(a - b) <= 24;
    return [...document.querySelectorAll(".chart")].map((box) => {
      const name = box.dataset.chart;
      const chart = window[global].charts[name];
      const canvas = box.querySelector("canvas");
      if (!canvas || !chart) return { name, canvas: Boolean(canvas), valued: 0, missing: ["the chart"] };
      const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      const missing = [];
      let valued = 0;
      chart.series.forEach((series, index) => {
        if (index === 0 || !chart.data[index].some((value) => value !== null)) return;
        ++valued;
        const colour = series._stroke || series.stroke;
        const hex = typeof colour === "function" ? colour(chart, index) : colour;
        const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
        let found = false;
        for (let at = 0; at < pixels.length && !found; at += 4) {
          found = pixels[at + 3] > 60 && near(pixels[at], r) && near(pixels[at + 1], g) && near(pixels[at + 2], b);
        }
        if (!found) missing.push(series.label);
      });
      return { name, canvas: true, valued, missing };
    });
  }, global);
}

// Of every chart in `window[global].charts`: its axes' labels and scales, and of each series its
// scale, whether it has values, and how high up the plotting area its colour reaches (0 at the
// foot, 1 at the top), measured as it is drawn, before the series after it can cover it.
export async function chartLayout(page, global) {
  return page.evaluate(async (global) => {
    const near = (a, b) => Math.abs(a - b) <= 24;
    function measure(chart, index) {
      const { left, top, width, height } = chart.bbox;
      const pixels = chart.ctx.getImageData(left, top, width, height).data;
      const entry = chart.series[index];
      const colour = entry._stroke || entry.stroke;
      const hex = typeof colour === "function" ? colour(chart, index) : colour;
      const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
      let highestRow = height;
      for (let at = 0; at < pixels.length; at += 4) {
        if (pixels[at + 3] > 60 && near(pixels[at], r) && near(pixels[at + 1], g) && near(pixels[at + 2], b)) {
          highestRow = Math.floor(at / 4 / width);
          break;
        }
      }
      return { label: entry.label, scale: entry.scale, heightShare: (height - highestRow) / height,
               hasValues: chart.data[index].some((value) => value !== null) };
    }
    const layout = {};
    for (const [name, chart] of Object.entries(window[global].charts)) {
      const series = chart.series.map((entry) => ({ label: entry.label, scale: entry.scale, heightShare: 0,
                                                    hasValues: false })).slice(1);
      const measured = (drawn, index) => { series[index - 1] = measure(drawn, index); };
      chart.hooks.drawSeries = (chart.hooks.drawSeries || []).concat(measured);
      chart.redraw(false, false);
      await new Promise((resolve) => requestAnimationFrame(() => resolve()));
      chart.hooks.drawSeries = chart.hooks.drawSeries.filter((hook) => hook !== measured);
      layout[name] = { axes: chart.axes.map((axis) => ({ label: axis.label, scale: axis.scale })), series };
    }
    return layout;
  }, global);
}
