// The run report in a real browser: Debian's chromium, headless, driven by puppeteer-core.
// For the built-in year and for a small CSV it checks that the page loads without a console
// error, that every chart is drawn, that the monthly table holds the months with the sums of
// the outputs CSV (recomputed here), and that the performance map's points are the outputs
// of the library's TYPE274 for those inputs. With --screenshot FILE it also saves a picture
// of the built-in year's report (the one in the README).
//
// Usage: node ReportInBrowser.mjs --tool PATH/type274-run [--chromium PATH] [--screenshot FILE]
import fs from "node:fs";
import path from "node:path";
import { Checks, chartLayout, drawnCharts, openPage, option, withBrowser } from "./BrowserPage.mjs";
import { outputColumns, readCsv, removeScratch, runTool, scratchDirectory } from "./RunTool.mjs";

const checks = new Checks();
const check = (...checkArguments) => checks.check(...checkArguments);

// The monthly table as the rule says: hours from time 0, months of a 365-day year, a step in
// the month of the middle of its time; steps before start + step / 2 and values that are not
// finite left out of the figures.
const daysInMonth = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const monthNames = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
                    "October", "November", "December"];
function monthsOf(rows, capacityRate, startTime, timeStep) {
  const months = new Map();
  rows.forEach((row, index) => {
    const length = index > 0 ? row.time - rows[index - 1].time : rows.length > 1 ? rows[1].time - row.time : timeStep;
    const middle = length > 0 ? row.time - length / 2 : row.time;
    const year = Math.floor(middle / 8760);
    let hour = middle - year * 8760;
    let month = 0;
    while (month < 11 && hour >= daysInMonth[month] * 24) hour -= daysInMonth[month++] * 24;
    const key = year * 12 + month;
    if (!months.has(key)) {
      months.set(key, { key, label: year === 0 ? monthNames[month] : `${monthNames[month]}, year ${year + 1}`,
                        heatingHours: 0, coolingHours: 0, energyDrawnFromLoop: 0, energyRejectedToLoop: 0,
                        heatingRatios: [], coolingRatios: [], largestPartLoadRatio: null, stepsAboveFullLoad: 0 });
    }
    if (row.time < startTime + timeStep * 0.5) return;
    const figures = months.get(key);
    const heating = row.load >= 0;
    if (heating) figures.heatingHours += length; else figures.coolingHours += length;
    if (Number.isFinite(row.capacity_to_power)) (heating ? figures.heatingRatios : figures.coolingRatios).push(row.capacity_to_power);
    if (Number.isFinite(row.part_load_ratio)) {
      figures.largestPartLoadRatio = figures.largestPartLoadRatio === null ? row.part_load_ratio
        : Math.max(figures.largestPartLoadRatio, row.part_load_ratio);
      if (row.part_load_ratio > 1) ++figures.stepsAboveFullLoad;
    }
    const cooledBy = row.entering_temperature - row.leaving_temperature;
    const energy = capacityRate * Math.abs(cooledBy) * length;
    if (Number.isFinite(energy)) {
      if (cooledBy > 0) figures.energyDrawnFromLoop += energy;
      if (cooledBy < 0) figures.energyRejectedToLoop += energy;
    }
  });
  const mean = (values) => (values.length === 0 ? null : values.reduce((sum, value) => sum + value, 0) / values.length);
  return [...months.values()].sort((a, b) => a.key - b.key).map((figures) => ({
    ...figures, meanHeatingCapacityToPower: mean(figures.heatingRatios),
    meanCoolingCapacityToPower: mean(figures.coolingRatios),
  }));
}

const monthlyFigures = [
  ["heatingHours", "heating_hours"], ["coolingHours", "cooling_hours"],
  ["energyDrawnFromLoop", "energy_drawn_from_loop"], ["energyRejectedToLoop", "energy_rejected_to_loop"],
  ["meanHeatingCapacityToPower", "mean_capacity_to_power_heating"],
  ["meanCoolingCapacityToPower", "mean_capacity_to_power_cooling"],
  ["largestPartLoadRatio", "largest_part_load_ratio"], ["stepsAboveFullLoad", "steps_part_load_ratio_above_1"],
];

// Checks the report of one series; returns its page and the range of its entering temperatures.
// A series on a scale of its own spans most of its chart's height.
const smallestHeightShare = 0.5;

async function checkReport(browser, tool, name, seriesArgs, expectedMonths, builtInRange, largestBytes) {
  const directory = scratchDirectory(name);
  try {
    runTool(tool, [...seriesArgs, "--output", "outputs.csv", "--listing", "listing.txt", "--report", "report.html",
                   "--monthly", "months.csv"], directory);
    if (largestBytes) {
      const bytes = fs.statSync(path.join(directory, "report.html")).size;
      check(`${name}: the report is under ${largestBytes} bytes`, bytes < largestBytes, String(bytes));
    }
    const { page, built, problems } = await openPage(browser, path.join(directory, "report.html"), "type274Report");
    check(`${name}: the page loads and builds the report with no console error`, built && problems.length === 0,
          problems.join("\n"));
    if (!built) return { page, seriesRange: [] };

    // Every chart is there, and each of its series with a value shows its colour on the canvas.
    const charts = await drawnCharts(page, "type274Report");
    const expectedCharts = ["load", "temperatures", "part_load_ratio", "power", "capacity_to_power",
                            "map_heating_capacity_power", "map_heating_capacity_to_power",
                            "map_cooling_capacity_power", "map_cooling_capacity_to_power", "monthly_energy"];
    check(`${name}: every chart is on the page`,
          JSON.stringify(charts.map((chart) => chart.name)) === JSON.stringify(expectedCharts),
          charts.map((chart) => chart.name).join(", "));
    for (const chart of charts) {
      check(`${name}: chart ${chart.name} is drawn`, chart.canvas && chart.missing.length === 0,
            `not drawn: ${chart.missing.join(", ")}`);
    }

    // Every axis has its label; each mode's series of power and capacity/power, and the map's
    // power, are drawn up their charts' height, not flattened at the foot of another's scale.
    const layout = await chartLayout(page, "type274Report");
    for (const [chartName, chart] of Object.entries(layout)) {
      const unlabelled = chart.axes.filter((axis) => !axis.label);
      check(`${name}: every axis of chart ${chartName} has a label`, unlabelled.length === 0,
            JSON.stringify(chart.axes));
    }
    const tallSeries = [["power", "heating power"], ["power", "cooling power"],
                        ["capacity_to_power", "heating capacity/power"], ["capacity_to_power", "cooling capacity/power"],
                        ["map_heating_capacity_power", "power"], ["map_cooling_capacity_power", "capacity"]];
    for (const [chartName, label] of tallSeries) {
      const series = layout[chartName].series.find((entry) => entry.label === label);
      if (!series.hasValues) continue;
      check(`${name}: ${label} reaches up its chart ${chartName}`, series.heightShare >= smallestHeightShare,
            String(series.heightShare));
    }

    // The monthly table and the monthly CSV hold the months of the outputs CSV.
    const outputs = readCsv(path.join(directory, "outputs.csv"));
    const seriesTemperatures = outputs.map((row) => row.entering_temperature);
    const seriesRange = [Math.min(...seriesTemperatures), Math.max(...seriesTemperatures)];
    const data = await page.evaluate(() => window.type274Report.report.run);
    const expected = monthsOf(outputs, data.parameterValues[0] * data.parameterValues[1], data.startTime, data.timeStep);
    const table = await page.evaluate(() => [...document.querySelectorAll("#monthly-table tr.month")].map((row) => ({
      label: row.dataset.month,
      values: [...row.querySelectorAll("td")].slice(1).map((cell) => (cell.dataset.value === "" ? null
        : Number(cell.dataset.value))),
    })));
    const csv = readCsv(path.join(directory, "months.csv"));
    check(`${name}: the monthly table has ${expectedMonths} rows`, table.length === expectedMonths && expected.length === expectedMonths,
          `${table.length} in the table, ${expected.length} recomputed`);
    check(`${name}: the monthly CSV has ${expectedMonths} rows`, csv.length === expectedMonths, String(csv.length));
    expected.forEach((month, index) => {
      const shown = table[index] || { label: undefined, values: [] };
      check(`${name}: month ${index + 1} is ${month.label}`, shown.label === month.label, String(shown.label));
      monthlyFigures.forEach(([key, csvName], column) => {
        check(`${name}: ${month.label} ${key} in the table`, shown.values[column] === month[key],
              `${shown.values[column]} shown, ${month[key]} recomputed`);
        check(`${name}: ${month.label} ${key} in the CSV`, csv[index] && csv[index][csvName] === month[key],
              `${csv[index] && csv[index][csvName]} written, ${month[key]} recomputed`);
      });
    });

    // The map's points are TYPE274's outputs for those inputs: the same inputs, run through
    // the tool as a series, give the same capacity (|load| / part-load ratio), power and ratio.
    const map = await page.evaluate(() => {
      const report = window.type274Report.report;
      const curve = (branch) => {
        const capacityPower = window.type274Report.charts[`map_${branch}_capacity_power`].data;
        const ratio = window.type274Report.charts[`map_${branch}_capacity_to_power`].data;
        const points = [];
        capacityPower[0].forEach((temperature, index) => {
          if (capacityPower[1][index] === null && capacityPower[2][index] === null) return;
          points.push({ temperature, capacity: capacityPower[1][index], power: capacityPower[2][index],
                        ratio: ratio[1][index] });
        });
        return { load: report.map[branch].load, time: report.map[branch].time, points };
      };
      return { heating: curve("heating"), cooling: curve("cooling") };
    });
    for (const branch of ["heating", "cooling"]) {
      const curve = map[branch];
      const inputs = ["time,load,entering_temperature",
                      ...curve.points.map((point, index) => `${curve.time + index},${curve.load},${point.temperature}`)];
      fs.writeFileSync(path.join(directory, `${branch}-map.csv`), inputs.join("\n") + "\n");
      runTool(tool, ["--input", `${branch}-map.csv`, "--output", `${branch}-map-outputs.csv`], directory);
      const computed = readCsv(path.join(directory, `${branch}-map-outputs.csv`));
      const differing = curve.points.filter((point, index) => {
        const row = computed[index];
        const same = (shown, value) => shown === (Number.isFinite(value) ? value : null);
        return !(same(point.capacity, Math.abs(row.load) / row.part_load_ratio) && same(point.power, row.power) &&
                 same(point.ratio, row.capacity_to_power));
      });
      check(`${name}: the ${branch} map has its points`, curve.points.length > 100, String(curve.points.length));
      check(`${name}: every ${branch} map point is TYPE274's output`, differing.length === 0,
            JSON.stringify(differing.slice(0, 3)));
      const temperatures = curve.points.map((point) => point.temperature);
      const spanned = [...seriesRange, ...(builtInRange || [])];
      check(`${name}: the ${branch} map spans the series' and the built-in year's temperatures`,
            Math.min(...temperatures) === Math.min(...spanned) && Math.max(...temperatures) === Math.max(...spanned),
            `${Math.min(...temperatures)} to ${Math.max(...temperatures)}`);
    }

    // The findings agree with the outputs.
    const findings = await page.evaluate(() => window.type274Report.report.findings);
    const evaluated = outputs.filter((row) => !(row.time < data.startTime + data.timeStep * 0.5));
    const aboveFullLoad = evaluated.filter((row) => row.part_load_ratio > 1);
    check(`${name}: the finding of part-load ratios above 1 counts them`,
          findings[0].steps === aboveFullLoad.length &&
          (aboveFullLoad.length === 0 || findings[0].firstTime === aboveFullLoad[0].time),
          JSON.stringify(findings[0]));
    const listing = await page.evaluate(() => document.querySelector("pre[data-messages=listing]")?.textContent);
    check(`${name}: the listing is shown`, listing === fs.readFileSync(path.join(directory, "listing.txt"), "utf8"));
    return { page, seriesRange };
  } finally {
    removeScratch(directory);
  }
}

const tool = option("--tool");
if (!tool) throw new Error("usage: node ReportInBrowser.mjs --tool PATH/type274-run [--screenshot FILE]");
await withBrowser(async (browser) => {
  const twoMegabytes = 2 * 1024 * 1024;
  // The map spans at least the built-in year's bounds: its ground loop's mean less and plus the
  // seasonal and daily swings.
  const builtInYearBounds = [13 - 8 - 0.4, 13 + 8 + 0.4];
  const year = await checkReport(browser, path.resolve(tool), "built-in-year", [], 12, builtInYearBounds,
                                 twoMegabytes);
  const yearPage = year.page;
  const screenshot = option("--screenshot");
  if (screenshot) {
    // The series' charts, both modes of power and capacity/power among them.
    const width = 1100;
    await yearPage.setViewport({ width, height: 1300 });
    await yearPage.evaluate(() => window.dispatchEvent(new Event("resize")));
    const { top, height } = await yearPage.evaluate(() => {
      const box = document.getElementById("series").getBoundingClientRect();
      return { top: box.top + window.scrollY, height: box.height };
    });
    await yearPage.screenshot({ path: path.resolve(screenshot), clip: { x: 0, y: top, width, height },
                                captureBeyondViewport: true });
  }

  // In a 700 px window nothing runs past the page's width (wide tables scroll in their box), and
  // the bar chart's month labels each fit the width of their month.
  await yearPage.setViewport({ width: 700, height: 900 });
  await yearPage.evaluate(() => window.dispatchEvent(new Event("resize")));
  const narrow = await yearPage.evaluate(() => {
    const chart = window.type274Report.charts.monthly_energy;
    const axis = chart.axes[0];
    chart.ctx.font = axis.font[0];
    const perMonth = chart.bbox.width / window.type274Report.report.monthly.length;
    return { overflow: document.documentElement.scrollWidth - window.innerWidth,
             labels: axis._values.filter((label) => label !== ""),
             tooWide: axis._values.filter((label) => chart.ctx.measureText(label).width > perMonth) };
  });
  check("built-in-year: at 700 px the page is no wider than the window", narrow.overflow <= 0, String(narrow.overflow));
  check("built-in-year: at 700 px every month's label fits its month", narrow.labels.length === 12 &&
        narrow.tooWide.length === 0, JSON.stringify(narrow));

  // Heating and cooling power, and their ratios, differ in size by far: each on its own scale.
  const yearLayout = await chartLayout(yearPage, "type274Report");
  for (const chartName of ["power", "capacity_to_power", "map_heating_capacity_power"]) {
    const scales = new Set(yearLayout[chartName].series.map((series) => series.scale));
    check(`built-in-year: chart ${chartName} has a scale for each of its quantities`, scales.size === 2,
          [...scales].join(", "));
  }

  // Eight weeks of half-hourly steps from the middle of January, some asking more than the
  // capacity: three months, and a finding.
  // Its file lies where its name, which the report shows, holds "</script>".
  const small = path.join(scratchDirectory("small-series"), "x<", "script>");
  fs.mkdirSync(small, { recursive: true });
  const rows = ["time,load,entering_temperature"];
  for (let step = 0; step < 8 * 7 * 48; ++step) {
    const time = 360 + step * 0.5;
    const load = step % 97 === 0 ? 30000 : 4000 * Math.sin(step / 40) + 500;
    rows.push(`${time},${load},${8 + 6 * Math.sin(step / 300)}`);
  }
  fs.writeFileSync(path.join(small, "small.csv"), rows.join("\n") + "\n");
  await checkReport(browser, path.resolve(tool), "small-series", ["--input", path.join(small, "small.csv")], 3,
                    builtInYearBounds);
  removeScratch(path.dirname(path.dirname(small)));

  // One row draws its point, and the page counts "1 step".
  const oneRow = scratchDirectory("one-row-series");
  fs.writeFileSync(path.join(oneRow, "one.csv"), "time,load,entering_temperature\n1,3000,10\n");
  const single = await checkReport(browser, path.resolve(tool), "one-row", ["--input", path.join(oneRow, "one.csv")],
                                   1, builtInYearBounds);
  const headline = await single.page.evaluate(() => document.getElementById("headline").textContent);
  check("one-row: the headline counts 1 step", headline.startsWith("1 step of "), headline);
  removeScratch(oneRow);

  // Ten years of minutes, 5,256,000 steps: the charts carry buckets of time, the page stays
  // small and opens; the months still come from every step.
  const long = scratchDirectory("long-series");
  try {
    const minutesPerHour = 60;
    const stepCount = 10 * 8760 * minutesPerHour;
    const csv = fs.openSync(path.join(long, "long.csv"), "w");
    fs.writeSync(csv, "time,load,entering_temperature\n");
    const rowsPerWrite = 100000;
    for (let first = 0; first < stepCount; first += rowsPerWrite) {
      const block = [];
      for (let step = first; step < Math.min(stepCount, first + rowsPerWrite); ++step) {
        const time = (step + 1) / minutesPerHour;
        block.push(`${time},${Math.round(4000 * Math.cos(time * 2 * Math.PI / 8760) + 800 * Math.sin(time))},` +
                   `${(13 - 8 * Math.cos((time - 700) * 2 * Math.PI / 8760)).toFixed(3)}`);
      }
      fs.writeSync(csv, block.join("\n") + "\n");
    }
    fs.closeSync(csv);
    runTool(path.resolve(tool), ["--input", "long.csv", "--output", "long-outputs.csv", "--listing", "listing.txt",
                                 "--report", "report.html"], long);
    const tenMegabytes = 10 * 1024 * 1024;
    const bytes = fs.statSync(path.join(long, "report.html")).size;
    check(`long-series: the report of ${stepCount} steps is under ${tenMegabytes} bytes`, bytes < tenMegabytes,
          String(bytes));
    const { page, built, problems } = await openPage(browser, path.join(long, "report.html"), "type274Report");
    check("long-series: the page loads and builds the report with no console error", built && problems.length === 0,
          problems.join("\n"));
    if (built) {
      const shown = await page.evaluate(() => ({
        steps: window.type274Report.report.run.steps,
        months: document.querySelectorAll("#monthly-table tr.month").length,
        cautions: [...document.querySelectorAll("#cautions .caution")].map((caution) => caution.textContent),
        notes: ["load", "temperatures", "part_load_ratio", "power", "capacity_to_power"].map((name) =>
          document.querySelector(`.chart[data-chart=${name}] .chart-note`)?.textContent || ""),
      }));
      check("long-series: the run counts every step", shown.steps === stepCount, String(shown.steps));
      check("long-series: the monthly table holds the ten years' months", shown.months === 120, String(shown.months));
      check("long-series: the page cautions that the first minutes give zeros",
            shown.cautions.length === 1 && shown.cautions[0].startsWith("Caution: 29 steps fall before time 0.5"),
            JSON.stringify(shown.cautions));
      check("long-series: each series chart says it draws buckets",
            shown.notes.every((note) => note.includes("lowest and the highest value")), JSON.stringify(shown.notes));
      const charts = await drawnCharts(page, "type274Report");
      for (const chart of charts) {
        check(`long-series: chart ${chart.name} is drawn`, chart.canvas && chart.missing.length === 0,
              `not drawn: ${chart.missing.join(", ")}`);
      }
      await page.close();
    }
  } finally {
    removeScratch(long);
  }

  // A step before the start: its inputs are drawn, its zero outputs left out; one step of each
  // mode between gaps, each drawn as a point of its own; the header's units on the axes.
  const early = scratchDirectory("early-step");
  try {
    fs.writeFileSync(path.join(early, "early.csv"),
                     "time (h),load [W],entering_temperature [\u00b0C]\n0.25,100,10\n1,3000,10\n2,-3000,25\n3,3000,10\n");
    runTool(path.resolve(tool), ["--input", "early.csv", "--report", "report.html"], early);
    const { page, built, problems } = await openPage(browser, path.join(early, "report.html"), "type274Report");
    check("early-step: the page loads with no console error", built && problems.length === 0, problems.join("\n"));
    const data = await page.evaluate(() => {
      const charts = window.type274Report.charts;
      return { load: charts.load.data[1], power: charts.power.data.slice(1), ratio: charts.part_load_ratio.data[1],
               note: document.getElementById("series-note").textContent,
               loadAxes: charts.load.axes.map((axis) => axis.label),
               temperatureAxes: charts.temperatures.axes.map((axis) => axis.label) };
    });
    check("early-step: the header's units label the axes",
          JSON.stringify(data.loadAxes) === JSON.stringify(["time [h]", "load [W]"]) &&
          JSON.stringify(data.temperatureAxes) === JSON.stringify(["time [h]", "temperature [\u00b0C]"]),
          JSON.stringify([data.loadAxes, data.temperatureAxes]));
    check("early-step: the load before the start is drawn", data.load[0] === 100, JSON.stringify(data.load));
    check("early-step: the zero outputs before the start are left out",
          data.ratio[0] === null && data.power[0][0] === null && data.power[1][0] === null, JSON.stringify(data));
    check("early-step: heating and cooling power each have gaps where the other mode runs",
          data.power[0][2] === null && data.power[1][1] === null && data.power[1][3] === null &&
          data.power[0][1] > 0 && data.power[1][2] > 0, JSON.stringify(data.power));
    check("early-step: the page says why the first outputs are zeros", data.note.includes("gives zero outputs"),
          data.note);
    const charts = await drawnCharts(page, "type274Report");
    const power = charts.find((chart) => chart.name === "power");
    check("early-step: each lone step of power is drawn", power.missing.length === 0, power.missing.join(", "));
  } finally {
    removeScratch(early);
  }
});
checks.finish();
