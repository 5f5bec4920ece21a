// The study report in a real browser. For study tables written by write_study_page (two swept
// parameters with hostile names and reasons among the failed cases; and a study of more cases
// than one page of the table shows), and for the page of a sweep run by the tool itself, it
// checks that the page loads with no console error and no network request, that nothing in
// the table injects into the page, that every chart of the key figures is there, drawn, and
// holds the table's values, that the failed cases are listed with their reasons, and that the
// table sorts by any column. With --screenshot FILE it also saves a picture of the sweep's
// page (the one in the README).
//
// Usage: node StudyInBrowser.mjs --tool PATH/type274-run --page-writer PATH/write_study_page
//        [--chromium PATH] [--screenshot FILE]
import fs from "node:fs";
import path from "node:path";
import { Checks, chartLayout, drawnCharts, openPage, option, withBrowser } from "./BrowserPage.mjs";
import { readCsv, removeScratch, runTool, scratchDirectory } from "./RunTool.mjs";

const checks = new Checks();
const check = (...checkArguments) => checks.check(...checkArguments);

const studyColumns = ["name", "input", "flow_rate", "specific_heat", "status", "reason", "steps",
  "min_leaving_temperature", "max_leaving_temperature", "min_entering_temperature", "max_entering_temperature",
  "heating_steps", "cooling_steps", "energy_drawn", "energy_rejected", "mean_capacity_to_power_heating",
  "mean_capacity_to_power_cooling", "max_part_load_ratio", "part_load_above_1_steps", "notices", "warnings",
  "errors"];
// The charts of one set, and the columns each draws.
const figureCharts = [
  ["min_leaving_temperature", ["min_leaving_temperature"]],
  ["loop_energies", ["energy_drawn", "energy_rejected"]],
  ["mean_ratios", ["mean_capacity_to_power_heating", "mean_capacity_to_power_cooling"]],
  ["max_part_load_ratio", ["max_part_load_ratio"]],
];
const casesPerPage = 100;
// The study's exit status when some of its cases failed.
const casesFailedStatus = 8;
// The tool's studies here run on a few workers, leaving the processors to the tests beside.
const studyWorkers = ["--jobs", "2"];

function csvField(text) {
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

function csvText(rows) {
  return [studyColumns, ...rows.map((row) => studyColumns.map((column) => String(row[column] ?? "")))]
    .map((fields) => fields.map(csvField).join(",")).join("\n") + "\n";
}

// A completed case's figures, made up from its parameters and position but varying with both.
function completedCase(name, flowRate, specificHeat, position) {
  const capacityRate = flowRate * specificHeat;
  return {
    name, input: "", flow_rate: flowRate, specific_heat: specificHeat, status: "ok", reason: "", steps: 8760,
    min_leaving_temperature: -8 + capacityRate / 1000 + (position % 7) * 0.125,
    max_leaving_temperature: 30 - capacityRate / 2000, min_entering_temperature: -2, max_entering_temperature: 28,
    heating_steps: 5000 + position, cooling_steps: 3760 - position, energy_drawn: 1.5e7 + capacityRate * 31 + position,
    energy_rejected: 9e6 - capacityRate * 17, mean_capacity_to_power_heating: 3 + specificHeat / 10,
    mean_capacity_to_power_cooling: position % 5 === 0 ? "" : 4 + flowRate / 10000,
    max_part_load_ratio: 0.75 + ((position * 37) % 101) / 200, part_load_above_1_steps: (position * 13) % 9,
    notices: 0, warnings: 0, errors: 0,
  };
}

function failedCase(name, flowRate, specificHeat, reason) {
  return { name, input: "missing.csv", flow_rate: flowRate, specific_heat: specificHeat, status: "failed", reason };
}

// The completed cases' values of a chart of `parameter` at one set of values of the others.
function expectedChartData(rows, parameter, others, otherValues, columns) {
  const group = rows.filter((row) => row.status === "ok" && others.every((other, at) => row[other] === otherValues[at]))
    .sort((a, b) => a[parameter] - b[parameter]);
  const value = (text) => (text === "" || text === null ? null : Number(text));
  return [group.map((row) => row[parameter]), ...columns.map((column) => group.map((row) => value(row[column])))];
}

// The page of a study opened, and checked for problems and injections.
async function openStudy(browser, file, name) {
  const { page, built, problems } = await openPage(browser, file, "type274Study");
  check(`${name}: the page loads and builds the study with no console error or request`,
        built && problems.length === 0, problems.join("\n"));
  if (!built) return undefined;
  const injected = await page.evaluate(() => window.injected !== undefined || document.querySelector("img, b") !== null);
  check(`${name}: no name or reason injects into the page`, !injected);
  return page;
}

// The page of a study table made here, written by write_study_page.
async function openWrittenStudy(browser, pageWriter, name, rows, swept) {
  const directory = scratchDirectory(name);
  try {
    fs.writeFileSync(path.join(directory, "study.csv"), csvText(rows));
    runTool(pageWriter, ["study.csv", "study.html", ...swept], directory);
    return await openStudy(browser, path.join(directory, "study.html"), name);
  } finally {
    removeScratch(directory);
  }
}

// Every chart against each swept parameter, one set for each value of the others, holds the
// completed cases' values, and is drawn.
async function checkCharts(page, name, rows, swept) {
  const expected = [];
  for (const parameter of swept) {
    const others = swept.filter((other) => other !== parameter);
    const combinations = [...new Set(rows.filter((row) => row.status === "ok")
      .map((row) => JSON.stringify(others.map((other) => row[other]))))].map((text) => JSON.parse(text))
      .sort((a, b) => a.reduce((order, value, at) => order || value - b[at], 0));
    for (const values of combinations) {
      const label = others.map((other, at) => `${other} = ${values[at]}`).join(", ");
      for (const [figure, columns] of figureCharts) {
        expected.push({ name: `${figure} against ${parameter}${label ? ` at ${label}` : ""}`,
                        data: expectedChartData(rows, parameter, others, values, columns) });
      }
    }
  }
  const drawn = await drawnCharts(page, "type274Study");
  check(`${name}: every chart of the key figures is on the page`,
        JSON.stringify(drawn.map((chart) => chart.name)) === JSON.stringify(expected.map((chart) => chart.name)),
        drawn.map((chart) => chart.name).join("; "));
  for (const chart of drawn) {
    check(`${name}: chart ${chart.name} is drawn`, chart.canvas && chart.valued > 0 && chart.missing.length === 0,
          chart.valued > 0 ? `not drawn: ${chart.missing.join(", ")}` : "no line has a value");
  }
  const shown = await page.evaluate(() => Object.fromEntries(Object.entries(window.type274Study.charts)
    .map(([chartName, chart]) => [chartName, chart.data])));
  for (const chart of expected) {
    check(`${name}: chart ${chart.name} holds the cases' values`,
          JSON.stringify(shown[chart.name]) === JSON.stringify(chart.data),
          `${JSON.stringify(shown[chart.name])} shown, ${JSON.stringify(chart.data)} expected`);
  }
  const layout = await chartLayout(page, "type274Study");
  for (const [chartName, chart] of Object.entries(layout)) {
    const unlabelled = chart.axes.filter((axis) => !axis.label);
    check(`${name}: every axis of chart ${chartName} has a label`, chart.axes.length >= 2 && unlabelled.length === 0,
          JSON.stringify(chart.axes));
  }
  return layout;
}

// Two flat series on scales of their own are drawn at these shares of their chart's height, the
// first above the second, so that neither covers the other nor lies flat at the chart's foot;
// each within this much of its share (the line's width).
const flatSeriesShares = [2 / 3, 1 / 3];
const flatSeriesShareTolerance = 0.05;

async function checkFailedCases(page, name, rows) {
  const listed = await page.evaluate(() => [...document.querySelectorAll("#failed-table tr")].slice(1)
    .map((row) => [...row.children].map((cell) => cell.textContent)));
  const expected = rows.filter((row) => row.status !== "ok").map((row) => [row.name, row.input, row.reason]);
  check(`${name}: the failed cases are listed with their reasons`, JSON.stringify(listed) === JSON.stringify(expected),
        JSON.stringify(listed));
}

const shownCases = (page) => page.evaluate(() => [...document.querySelectorAll("#cases-table tbody tr")]
  .map((row) => row.dataset.case));

// Sorting by each column, ascending and then descending, shows the cases in the order
// computed here: numbers by value with empty values last, texts in numeric collation, ties in
// the cases' order. Large studies are checked a page at a time. With `keys`, the heading is
// chosen with the keyboard (Enter, then Space), and keeps the focus.
async function checkSorting(page, name, rows, sortColumns, keys = undefined) {
  const collator = new Intl.Collator(undefined, { numeric: true });
  for (const [column, numeric] of sortColumns) {
    for (const descending of [false, true]) {
      const heading = `#cases-table th[data-column="${column}"]`;
      if (keys) {
        await page.focus(heading);
        await page.keyboard.press(keys[Number(descending)]);
        const focused = await page.evaluate(() => document.activeElement?.dataset.column);
        check(`${name}: the heading of ${column} keeps the focus`, focused === column, String(focused));
      } else {
        await page.click(heading);
      }
      const direction = descending ? -1 : 1;
      const order = rows.map((row, position) => ({ row, position })).sort((a, b) => {
        const [x, y] = [a.row[column] ?? "", b.row[column] ?? ""];
        if (numeric && (x === "" || y === "")) return (x === "") - (y === "") || a.position - b.position;
        const compared = numeric ? Number(x) - Number(y) : collator.compare(String(x), String(y));
        return direction * compared || a.position - b.position;
      }).map(({ row }) => row.name);
      const shown = [];
      for (let first = 0; first < rows.length; first += casesPerPage) {
        shown.push(...await shownCases(page));
        if (first + casesPerPage < rows.length) await page.click("#cases-pager button:nth-of-type(2)");
      }
      check(`${name}: the table sorts by ${column}, ${descending ? "descending" : "ascending"}`,
            JSON.stringify(shown) === JSON.stringify(order), `${shown.slice(0, 8).join(", ")}...`);
      const mark = await page.$eval(`#cases-table th[data-column="${column}"]`, (heading) => heading.getAttribute("aria-sort"));
      check(`${name}: the heading of ${column} shows the order`, mark === (descending ? "descending" : "ascending"), mark);
    }
  }
}

const tool = option("--tool");
const pageWriter = option("--page-writer");
if (!tool || !pageWriter) {
  throw new Error("usage: node StudyInBrowser.mjs --tool PATH/type274-run --page-writer PATH/write_study_page");
}
await withBrowser(async (browser) => {
  // Two swept parameters; among the failed cases, a name and a reason that would be markup.
  const twoParameters = [];
  for (const [index, flowRate] of [500, 1000, 2000].entries()) {
    for (const specificHeat of [3.6, 4.19]) {
      twoParameters.push(completedCase(`case-${twoParameters.length + 1}`, flowRate, specificHeat, index));
    }
  }
  twoParameters.splice(2, 0, failedCase("x</script><img src=x onerror=\"window.injected=1\">", 1000, 3.6,
                                        "the series \"a,b.csv\", line 3:\n<b onclick=\"window.injected=1\">bad</b>"));
  twoParameters.push(failedCase("plain-failure", 2000, 4.19, "Stop message: the simulation was ended"));
  const swept = ["flow_rate", "specific_heat"];
  const page = await openWrittenStudy(browser, path.resolve(pageWriter), "two-parameters", twoParameters, swept);
  if (page) {
    const headline = await page.$eval("#headline", (element) => element.textContent);
    check("two-parameters: the headline counts the cases", headline === "8 cases: 6 ok, 2 failed; swept: flow_rate and specific_heat",
          headline);
    await checkCharts(page, "two-parameters", twoParameters, swept);
    await checkFailedCases(page, "two-parameters", twoParameters);
    await checkSorting(page, "two-parameters", twoParameters,
                       [["max_part_load_ratio", true], ["status", false], ["reason", false]]);
    await checkSorting(page, "two-parameters by keyboard", twoParameters, [["min_leaving_temperature", true]],
                       ["Enter", " "]);
  }

  // No swept parameter: the cases are compared in the table alone.
  const unswept = [completedCase("site-a", 1000, 4.19, 1), completedCase("site-b", 1000, 4.19, 2)];
  const unsweptPage = await openWrittenStudy(browser, path.resolve(pageWriter), "unswept", unswept, []);
  if (unsweptPage) {
    const shown = await unsweptPage.evaluate(() => ({
      note: document.getElementById("figures-note").textContent,
      charts: document.querySelectorAll(".chart").length,
      cases: [...document.querySelectorAll("#cases-table tbody tr")].map((row) => row.dataset.case),
    }));
    check("unswept: no chart, a note, and the cases in the table",
          shown.note.startsWith("No parameter was swept") && shown.charts === 0 &&
          JSON.stringify(shown.cases) === JSON.stringify(["site-a", "site-b"]), JSON.stringify(shown));
  }

  // More cases than a page of the table, one swept parameter, some of them failed.
  const largestCaseCount = 250;
  const failedEvery = 50;
  const manyCases = [];
  for (let position = 1; position <= largestCaseCount; ++position) {
    const flowRate = 200 + ((position * 53) % largestCaseCount) * 10;
    manyCases.push(position % failedEvery === 0
      ? failedCase(`c${position}`, flowRate, 4.19, `series ${position} cannot be read`)
      : completedCase(`c${position}`, flowRate, 4.19, position));
  }
  const manyPage = await openWrittenStudy(browser, path.resolve(pageWriter), "many-cases", manyCases, ["flow_rate"]);
  if (manyPage) {
    const pager = await manyPage.$eval("#cases-pager span", (element) => element.textContent);
    check("many-cases: the table shows its first page", pager === `cases 1 to ${casesPerPage} of ${largestCaseCount}`, pager);
    await checkCharts(manyPage, "many-cases", manyCases, ["flow_rate"]);
    await checkFailedCases(manyPage, "many-cases", manyCases);
    await checkSorting(manyPage, "many-cases", manyCases,
                       [["energy_drawn", true], ["mean_capacity_to_power_cooling", true], ["name", false]]);
  }

  // The README's example, run by the tool: which flow rate keeps the fluid leaving to the
  // ground loop above 0 over the built-in year.
  const sweepDirectory = scratchDirectory("flow-rate-sweep");
  try {
    runTool(path.resolve(tool), ["study", "--sweep", "flow_rate=100:2000:50", "--out", "flow-study", ...studyWorkers], sweepDirectory);
    const studyFolder = path.join(sweepDirectory, "flow-study");
    const rows = readCsv(path.join(studyFolder, "study.csv"));
    const sweepPage = await openStudy(browser, path.join(studyFolder, "study.html"), "flow-rate-sweep");
    if (sweepPage) {
      const headline = await sweepPage.$eval("#headline", (element) => element.textContent);
      check("flow-rate-sweep: the headline counts the cases", headline === "39 cases: 39 ok, 0 failed; swept: flow_rate",
            headline);
      const layout = await checkCharts(sweepPage, "flow-rate-sweep", rows, ["flow_rate"]);
      // The mean capacity/power of heating is far larger than of cooling: each is drawn on a
      // scale and an axis of its own. Neither depends on the flow rate: the two flat lines are
      // drawn at their shares of the height, apart and up their chart rather than at its foot.
      const ratios = layout["mean_ratios against flow_rate"];
      ratios.series.forEach((series, index) => {
        check(`flow-rate-sweep: ${series.label} is drawn at its share of the chart's height`,
              series.hasValues && Math.abs(series.heightShare - flatSeriesShares[index]) <= flatSeriesShareTolerance,
              JSON.stringify(series));
      });
      check("flow-rate-sweep: each mean capacity/power has an axis of its own", JSON.stringify(ratios.axes.slice(1)) ===
            JSON.stringify(ratios.series.map((series) => ({ label: series.label, scale: series.scale }))),
            JSON.stringify(ratios.axes));
      const note = await sweepPage.$eval("#failed-note", (element) => element.textContent);
      check("flow-rate-sweep: no case is listed as failed", note === "Every case ran to completion.", note);
      await checkSorting(sweepPage, "flow-rate-sweep", rows, [["min_leaving_temperature", true]]);
      const screenshot = option("--screenshot");
      if (screenshot) {
        // The headline and the charts against the flow rate.
        const width = 1100;
        await sweepPage.setViewport({ width, height: 1300 });
        await sweepPage.evaluate(() => window.dispatchEvent(new Event("resize")));
        const bottom = await sweepPage.evaluate(() => document.querySelector("#figure-charts").getBoundingClientRect().bottom +
                                                      window.scrollY);
        await sweepPage.screenshot({ path: path.resolve(screenshot), clip: { x: 0, y: 0, width, height: bottom },
                                     captureBeyondViewport: true });
      }
    }
  } finally {
    removeScratch(sweepDirectory);
  }

  // A cases file run by the tool: a case on a series of its own, and two that fail the study,
  // one whose series is missing and one whose series' header, quoted in its reason with its
  // commas, makes the table quote the reason.
  const casesDirectory = scratchDirectory("cases-file");
  try {
    fs.writeFileSync(path.join(casesDirectory, "short.csv"), "time,load,entering_temperature\n1,3000,8\n2,-2500,24\n");
    fs.writeFileSync(path.join(casesDirectory, "bad.csv"), "time,load,temperature\n1,3000,8\n");
    fs.writeFileSync(path.join(casesDirectory, "cases.csv"), ["name,input,flow_rate", "built-in-year,,500",
      "missing-series,missing.csv,800", "bad-header,bad.csv,900", "short-series,short.csv,1000"].join("\n") + "\n");
    runTool(path.resolve(tool), ["study", "cases.csv", "--out", "mixed", ...studyWorkers], casesDirectory, [], casesFailedStatus);
    const studyFolder = path.join(casesDirectory, "mixed");
    const rows = readCsv(path.join(studyFolder, "study.csv"));
    const statuses = rows.map((row) => [row.name, row.status]);
    check("cases-file: the table holds the completed and the failed cases", JSON.stringify(statuses) ===
          JSON.stringify([["built-in-year", "ok"], ["missing-series", "failed"], ["bad-header", "failed"],
                          ["short-series", "ok"]]), JSON.stringify(statuses));
    check("cases-file: a reason holds commas", rows.some((row) => String(row.reason).includes(",")),
          JSON.stringify(rows.map((row) => row.reason)));
    const casesPage = await openStudy(browser, path.join(studyFolder, "study.html"), "cases-file");
    if (casesPage) {
      const headline = await casesPage.$eval("#headline", (element) => element.textContent);
      check("cases-file: the headline counts the cases", headline === "4 cases: 2 ok, 2 failed; swept: flow_rate", headline);
      await checkCharts(casesPage, "cases-file", rows, ["flow_rate"]);
      await checkFailedCases(casesPage, "cases-file", rows);
      await checkSorting(casesPage, "cases-file", rows, [["name", false], ["steps", true]]);
    }
  } finally {
    removeScratch(casesDirectory);
  }
});
checks.finish();
