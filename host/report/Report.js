// Builds the report from the data in the page: the run's setting and findings as tables, the
// series, the performance map and the months as charts of the embedded chart library.
"use strict";
(function () {
  const report = JSON.parse(document.getElementById("report-data").textContent);
  const seriesData = JSON.parse(document.getElementById("series-data").textContent);
  // Up to the host's limit of points a series comes step by step, as one flat array; a longer
  // one as buckets of time, each with the lowest and highest value of every line of the charts.
  const buckets = Array.isArray(seriesData) ? null : seriesData;

  const columnNames = report.variables.seriesColumns;
  const stepCount = buckets ? 0 : seriesData.length / columnNames.length;
  const column = {};
  columnNames.forEach((name, offset) => {
    const values = new Array(stepCount);
    for (let step = 0; step < stepCount; ++step) values[step] = seriesData[step * columnNames.length + offset];
    column[name] = values;
  });

  const { colours, element, readable, tableRow, definitionList, addNote, fittingAxis, pairedAxes } = type274Page;
  const charts = {};
  const addChart = (...chartArguments) => type274Page.addChart(charts, ...chartArguments);

  // Wheel zooms the x range around the pointer, each notch to this share of it; Shift and drag
  // pans it.
  const wheelZoom = 0.75;
  function zoomAndPan() {
    return {
      hooks: {
        ready: (chart) => {
          const over = chart.over;
          over.addEventListener("wheel", (event) => {
            event.preventDefault();
            const { min, max } = chart.scales.x;
            const pointer = chart.posToVal(event.offsetX, "x");
            const factor = event.deltaY < 0 ? wheelZoom : 1 / wheelZoom;
            chart.setScale("x", { min: pointer - (pointer - min) * factor, max: pointer + (max - pointer) * factor });
          }, { passive: false });
          over.addEventListener("mousedown", (event) => {
            if (!event.shiftKey) return;
            event.stopPropagation();
            event.preventDefault();
            const startX = event.clientX;
            const { min, max } = chart.scales.x;
            const perPixel = (max - min) / chart.bbox.width * (window.devicePixelRatio || 1);
            const move = (moved) => {
              const shift = (moved.clientX - startX) * perPixel;
              chart.setScale("x", { min: min - shift, max: max - shift });
            };
            const up = () => {
              document.removeEventListener("mousemove", move);
              document.removeEventListener("mouseup", up);
            };
            document.addEventListener("mousemove", move);
            document.addEventListener("mouseup", up);
          }, true);
        },
      },
    };
  }

  // The time-series charts zoom together.
  const linkedCharts = [];
  let linking = false;
  function linkZoom() {
    return {
      hooks: {
        setScale: (chart, key) => {
          if (key !== "x" || linking) return;
          linking = true;
          const { min, max } = chart.scales.x;
          for (const other of linkedCharts) {
            if (other !== chart && (other.scales.x.min !== min || other.scales.x.max !== max)) {
              other.setScale("x", { min, max });
            }
          }
          linking = false;
        },
      },
    };
  }

  // "1 step", "2 steps".
  function counted(count, noun) {
    return `${count} ${noun}${count === 1 ? "" : "s"}`;
  }

  function runSection() {
    const run = report.run;
    document.getElementById("headline").textContent =
      `${counted(run.steps, "step")} of ${run.series}, through ${run.library}`;
    const parameters = report.variables.parameters.map((parameter, index) =>
      `${parameter.name} = ${run.parameterValues[index]}`).join(", ");
    definitionList(document.getElementById("run-setting"), [
      ["Library", run.library],
      ["Protocol version", String(run.protocolVersion)],
      ["Series", run.series],
      ["Unit", `unit ${run.unit} of TYPE ${run.typeNumber}`],
      ["Counts the deck gives", `${run.inputs} inputs, ${run.parameters} parameters, ${run.derivatives} derivatives`],
      ["Parameters", parameters],
      ["Steps", String(run.steps)],
      ["Library's start time and time step",
       `${run.startTime} and ${run.timeStep} (steps before ${run.startTime + run.timeStep / 2} give zero outputs)`],
      ["Notices", run.notices === undefined ? "not known (the log has no closing summary)" : String(run.notices)],
      ["Warnings", String(run.warnings)],
      ["Errors", String(run.errors)],
    ]);
    const cautions = document.getElementById("cautions");
    for (const caution of report.cautions) cautions.appendChild(element("p", `Caution: ${caution}.`, "caution"));
    const figures = document.getElementById("summary-figures");
    const shownAbove = new Set(["Library", "Protocol version", "Series", "Notices", "Warnings", "Errors", "Caution"]);
    for (const [label, value] of report.summary) {
      if (!shownAbove.has(label)) tableRow(figures, [label, value.trim()]);
    }
  }

  function findingsSection() {
    const table = document.getElementById("findings-table");
    tableRow(table, ["Finding", "Steps", "First at time", "What it counts"], true);
    for (const finding of report.findings) {
      const row = tableRow(table, [finding.label, { text: String(finding.steps), value: finding.steps },
                                   finding.steps > 0 ? String(finding.firstTime) : "", finding.meaning]);
      row.dataset.finding = finding.label;
      if (finding.steps > 0) row.classList.add("finding-found");
    }
  }

  // The component gives zeros until the start time plus half a time step: those steps' outputs
  // are not the model's and are left out of the charts.
  const firstEvaluated = report.run.startTime + report.run.timeStep / 2;
  const evaluated = column.time.map((time) => !(time < firstEvaluated));
  // A load of zero or more heats; a negative one, or one that is not a number, cools.
  const heatingStep = column.load.map((load) => load !== null && load >= 0);

  function evaluatedOnly(values) {
    return values.map((value, step) => (evaluated[step] ? value : null));
  }

  // The values of the steps in one mode, with gaps where the other mode runs.
  function inMode(values, heating) {
    return values.map((value, step) => (evaluated[step] && heatingStep[step] === heating ? value : null));
  }

  // Each line of the series charts: its values, or the lowest and the highest of each bucket.
  const lines = buckets ? buckets.lines : {
    load: [column.load],
    entering_temperature: [column.entering_temperature],
    leaving_temperature: [evaluatedOnly(column.leaving_temperature)],
    part_load_ratio: [evaluatedOnly(column.part_load_ratio)],
    heating_power: [inMode(column.power, true)],
    cooling_power: [inMode(column.power, false)],
    heating_capacity_to_power: [inMode(column.capacity_to_power, true)],
    cooling_capacity_to_power: [inMode(column.capacity_to_power, false)],
  };
  const chartTime = buckets ? buckets.time : column.time;

  // "load [kJ/h]" when the unit of a column is known, else the name alone.
  function withUnit(text, columnName) {
    const unit = report.units && report.units[columnName];
    return unit ? `${text} [${unit}]` : text;
  }

  // A point alone between gaps (or the only one) has no line to show it: it is drawn as a dot.
  function lonePoints(chart, seriesIndex) {
    const values = chart.data[seriesIndex];
    const lone = [];
    for (let at = 0; at < values.length; ++at) {
      if (values[at] !== null && (at === 0 || values[at - 1] === null) &&
          (at === values.length - 1 || values[at + 1] === null)) lone.push(at);
    }
    return lone;
  }
  const lonePointSize = 5;
  function line(label, colour, scale) {
    return { label, stroke: colour, width: 1, scale, points: { show: true, size: lonePointSize, fill: colour,
                                                               filter: lonePoints } };
  }
  // What lies between a bucket's lowest and highest value is filled in the line's colour.
  const bandOpacity = "55";

  // A chart of one quantity with a series for each mode: each mode on a scale and an axis of its
  // own when their sizes differ.
  function modeChart(container, name, title, columnName, quantity) {
    const [heatingKey, coolingKey] = [`heating_${columnName}`, `cooling_${columnName}`];
    const { separate, scales: [heatingScale, coolingScale], axes: valueAxes, scaleOptions } = pairedAxes(
      { key: "heating", values: lines[heatingKey], label: withUnit(`heating ${quantity}`, columnName), colour: heatingColour },
      { key: "cooling", values: lines[coolingKey], label: withUnit(`cooling ${quantity}`, columnName), colour: coolingColour },
      withUnit(quantity, columnName));
    const axes = [{ label: withUnit("time", "time") }, ...valueAxes];
    const chart = timeChart(container, name, title, axes,
                            [{ key: heatingKey, label: `heating ${quantity}`, colour: heatingColour, scale: heatingScale },
                             { key: coolingKey, label: `cooling ${quantity}`, colour: coolingColour, scale: coolingScale }],
                            scaleOptions);
    addNote(chart, separate
      ? `Heating on the left axis, cooling on the right: their sizes differ too much for one scale.`
      : `Heating and cooling on one scale.`);
    return chart;
  }

  const heatingColour = colours[1];
  const coolingColour = colours[0];

  // A chart against time of the given lines, each { key, label, colour, scale }: one series a
  // line, or for buckets a series of the highest and one of the lowest values with a band between.
  // A scale not among `scaleOptions` fits its lines.
  function timeChart(container, name, title, axes, lineSpecs, scaleOptions = {}) {
    const scales = { x: { time: false }, ...scaleOptions };
    const series = [{ label: "time" }];
    const values = [chartTime];
    const bands = [];
    for (const { key, label, colour, scale } of lineSpecs) {
      if (!scales[scale]) scales[scale] = { auto: true };
      if (buckets) {
        const [lowest, highest] = lines[key];
        series.push(line(`${label}, highest`, colour, scale), line(`${label}, lowest`, colour, scale));
        values.push(highest, lowest);
        bands.push({ series: [series.length - 2, series.length - 1], fill: colour + bandOpacity });
      } else {
        series.push(line(label, colour, scale));
        values.push(lines[key][0]);
      }
    }
    const chart = addChart(container, name, title, {
      scales,
      bands,
      cursor: { sync: { key: "series" } },
      plugins: [zoomAndPan(), linkZoom()],
      series,
      axes,
    }, values);
    if (buckets) {
      addNote(chart, `The series has ${counted(report.run.steps, "step")}, more than the ${buckets.limit} that a ` +
                     `chart draws one by one: each point stands for a bucket of ${readable(buckets.width)} hours ` +
                     `and shows the lowest and the highest value of its steps.`);
    }
    linkedCharts.push(chart);
    return chart;
  }

  function seriesSection() {
    document.getElementById("series-note").textContent =
      `Time is read in hours from 0 at the start of 1 January. The library's component gives zero outputs ` +
      `on its first time step, before the start time plus half a time step (time ${firstEvaluated} with the ` +
      `library as loaded): those steps' outputs are not the model's and are left out of the charts of the ` +
      `outputs; "Steps before the start" above counts them.`;
    const container = document.getElementById("series-charts");
    const timeAxis = { label: withUnit("time", "time") };
    timeChart(container, "load", "Load", [timeAxis, fittingAxis({ label: withUnit("load", "load") })],
              [{ key: "load", label: "load", colour: colours[0], scale: "y" }]);
    timeChart(container, "temperatures", "Entering and leaving temperature",
              [timeAxis, fittingAxis({ label: withUnit("temperature", "entering_temperature") })],
              [{ key: "entering_temperature", label: "entering temperature", colour: colours[0], scale: "y" },
               { key: "leaving_temperature", label: "leaving temperature", colour: colours[1], scale: "y" }]);
    timeChart(container, "part_load_ratio", "Part-load ratio",
              [timeAxis, fittingAxis({ label: withUnit("part-load ratio", "part_load_ratio") })],
              [{ key: "part_load_ratio", label: "part-load ratio", colour: colours[2], scale: "y" }]);
    modeChart(container, "power", "Power, heating and cooling", "power", "power");
    modeChart(container, "capacity_to_power", "Capacity/power, heating and cooling", "capacity_to_power",
              "capacity/power");
  }

  // The run's operating points of one branch: one for each entering temperature, at most
  // largestPointCount of them, taken evenly.
  const largestPointCount = 4000;
  function operatingPoints(heating) {
    const byTemperature = new Map();
    for (let step = 0; step < stepCount; ++step) {
      const load = column.load[step];
      const entering = column.entering_temperature[step];
      if (!evaluated[step] || entering === null) continue;
      if (heatingStep[step] !== heating || byTemperature.has(entering)) continue;
      byTemperature.set(entering, {
        capacity: load === null ? null : Math.abs(load) / column.part_load_ratio[step],
        power: column.power[step],
        ratio: column.capacity_to_power[step],
      });
    }
    const all = [...byTemperature.entries()];
    const stride = Math.max(1, Math.ceil(all.length / largestPointCount));
    return all.filter((_, index) => index % stride === 0);
  }

  function mapSection() {
    const map = report.map;
    document.getElementById("map-note").textContent =
      `Each curve point is the output of the library's TYPE274 for that entering temperature, at a fixed load ` +
      `of ${map.heating.load} when heating and ${map.cooling.load} when cooling, at time ${map.heating.time}; ` +
      `capacity is the size of the load divided by the part-load ratio. ` +
      (buckets ? `The run's own steps are not drawn over the curves: the page holds buckets of them, not the steps.`
               : `The dots are the run's own steps.`);
    const container = document.getElementById("map-charts");
    for (const [branch, heating] of [["heating", true], ["cooling", false]]) {
      const curves = map[branch];
      const rows = new Map();
      const rowAt = (temperature) => {
        if (!rows.has(temperature)) rows.set(temperature, [temperature, null, null, null, null, null, null]);
        return rows.get(temperature);
      };
      curves.entering_temperature.forEach((temperature, index) => {
        const row = rowAt(temperature);
        row[1] = curves.capacity[index];
        row[2] = curves.power[index];
        row[3] = curves.capacity_to_power[index];
      });
      for (const [temperature, point] of operatingPoints(heating)) {
        const row = rowAt(temperature);
        row[4] = point.capacity;
        row[5] = point.power;
        row[6] = point.ratio;
      }
      const sorted = [...rows.values()].sort((a, b) => a[0] - b[0]);
      const columnOf = (index) => sorted.map((row) => row[index]);
      const curve = (label, colour, scale) => ({ label, scale, stroke: colour, width: 2, spanGaps: true,
                                                 points: { show: false } });
      const dots = (label, colour, scale) => ({ label, scale, stroke: colour, fill: colour, paths: () => null,
                                                points: { show: true, size: 4, stroke: colour, fill: colour } });
      const temperatureAxis = { label: withUnit("entering temperature", "entering_temperature") };
      const title = `${branch[0].toUpperCase()}${branch.slice(1)}`;
      // Capacity on the left axis, power on the right, each on a scale of its own.
      addChart(container, `map_${branch}_capacity_power`, `${title}: capacity and power`, {
        scales: { x: { time: false }, capacity: { auto: true }, power: { auto: true } },
        axes: [temperatureAxis, fittingAxis({ scale: "capacity", label: "capacity", stroke: colours[0] }),
               fittingAxis({ scale: "power", side: 1, label: withUnit("power", "power"), stroke: colours[1],
                             grid: { show: false } })],
        series: [{ label: "entering temperature" }, curve("capacity", colours[0], "capacity"),
                 curve("power", colours[1], "power"), dots("run's capacity", colours[0], "capacity"),
                 dots("run's power", colours[1], "power")],
      }, [columnOf(0), columnOf(1), columnOf(2), columnOf(4), columnOf(5)]);
      addChart(container, `map_${branch}_capacity_to_power`, `${title}: capacity/power`, {
        scales: { x: { time: false } },
        axes: [temperatureAxis, fittingAxis({ label: withUnit("capacity/power", "capacity_to_power") })],
        series: [{ label: "entering temperature" }, curve("capacity/power", colours[2], "y"),
                 dots("run's capacity/power", colours[2], "y")],
      }, [columnOf(0), columnOf(3), columnOf(6)]);
    }
  }

  // A month's name on the bar chart's axis, cut to its first letters where the bars are narrow.
  const shortMonthLetters = 3;
  const widestShortLabel = 90;
  function monthTick(chart, label) {
    const perMonth = chart.bbox.width / (window.devicePixelRatio || 1) / Math.max(1, report.monthly.length);
    return perMonth < widestShortLabel ? label.split(",")[0].slice(0, shortMonthLetters) : label;
  }

  function monthLabel(month) {
    return month.year === 1 ? month.month : `${month.month}, year ${month.year}`;
  }

  function monthlySection() {
    document.getElementById("monthly-note").textContent =
      "Time is in hours: months of a 365-day year, the first January starting at time 0; a step belongs to the " +
      "month that holds the middle of its time. Only the months that the series covers are shown. Steps before " +
      "the library's start give zero outputs and are left out, and so are values that are not finite.";
    const table = document.getElementById("monthly-table");
    const columns = [
      ["heatingHours", "Heating hours"], ["coolingHours", "Cooling hours"],
      ["energyDrawnFromLoop", "Energy drawn from the loop"], ["energyRejectedToLoop", "Energy rejected to the loop"],
      ["meanHeatingCapacityToPower", "Mean capacity/power heating"],
      ["meanCoolingCapacityToPower", "Mean capacity/power cooling"],
      ["largestPartLoadRatio", "Largest part-load ratio"], ["stepsAboveFullLoad", "Steps with part-load ratio above 1"],
    ];
    tableRow(table, ["Month"].concat(columns.map(([, title]) => title)), true);
    for (const month of report.monthly) {
      const row = tableRow(table, [monthLabel(month)].concat(columns.map(([key]) => {
        const value = month[key] === undefined ? null : month[key];
        return { text: key === "stepsAboveFullLoad" ? String(value) : readable(value), value };
      })));
      row.dataset.month = monthLabel(month);
      row.classList.add("month");
    }
    const positions = report.monthly.map((_, index) => index + 1);
    const labels = report.monthly.map(monthLabel);
    const bars = (label, colour, align) => ({
      label, stroke: colour, fill: colour + "99", width: 1,
      paths: uPlot.paths.bars({ size: [0.4, 80], align }), points: { show: false },
    });
    addChart(document.getElementById("monthly-chart"), "monthly_energy", "Energy drawn from and rejected to the loop", {
      scales: { x: { time: false, range: [0.5, positions.length + 0.5] } },
      axes: [{ values: (chart, splits) => splits.map((at) => monthTick(chart, labels[at - 1] || "")), incrs: [1],
               space: 20, label: "month" },
             fittingAxis({ label: "energy" })],
      series: [{ label: "month", value: (chart, at) => (at === null ? "" : labels[at - 1] || "") },
               bars("energy drawn from the loop", colours[0], -1), bars("energy rejected to the loop", colours[1], 1)],
    }, [positions, report.monthly.map((month) => month.energyDrawnFromLoop ?? null),
        report.monthly.map((month) => month.energyRejectedToLoop ?? null)]);
  }

  function messagesSection() {
    const container = document.getElementById("message-texts");
    for (const [key, title] of [["listing", "Listing"], ["log", "Log"]]) {
      const entry = report.messages[key];
      container.appendChild(element("h3", `${title} (${entry.file || "not known"})`));
      if (entry.text === undefined) {
        container.appendChild(element("p", `The ${key} went to ${entry.file || "a file that could not be read"}; ` +
                                           "its lines are not in this report."));
      } else {
        const text = element("pre", entry.text);
        text.dataset.messages = key;
        container.appendChild(text);
      }
    }
  }

  function meaningSection() {
    const variables = report.variables;
    const units = variables.builtInYearUnits;
    document.getElementById("units-note").textContent = variables.unitsNote +
      " The units in the last column are those the built-in year's series are meant in, shown only as an example.";
    const table = document.getElementById("variables-table");
    tableRow(table, ["Column", "Kind", "Meaning", "Unit in the built-in year (an example)"], true);
    tableRow(table, ["time", "series", "simulation time of the step", units.time]);
    for (const [kind, list] of [["input", variables.inputs], ["parameter", variables.parameters],
                                ["output", variables.outputs]]) {
      for (const variable of list) tableRow(table, [variable.name, kind, variable.meaning, units[variable.name] || ""]);
    }
    definitionList(document.getElementById("figure-meanings"), [
      ["Heating and cooling hours", `the time of the steps with a load of zero or more (heating) and below zero ` +
        `(cooling); in the built-in year, ${units.hours}`],
      ["Energy drawn from and rejected to the loop", "flow rate \u00d7 specific heat \u00d7 |entering \u2212 leaving " +
        "temperature| \u00d7 step: drawn when the fluid leaves colder than it entered, rejected when it leaves warmer; " +
        `in the built-in year, ${units.energy}`],
      ["Mean capacity/power", "the mean of capacity_to_power over the month's heating or cooling steps"],
      ["Largest part-load ratio", "the largest part_load_ratio of the month's steps"],
      ["Steps with part-load ratio above 1", "steps whose load was larger than the capacity"],
      ["Capacity (performance map)", "the size of the load divided by the part-load ratio"],
    ].concat(report.findings.map((finding) => [finding.label, finding.meaning])));
  }

  runSection();
  findingsSection();
  seriesSection();
  mapSection();
  monthlySection();
  messagesSection();
  meaningSection();

  type274Page.resizeWithWindow(charts);
  // For whoever inspects the page: every chart by name.
  window.type274Report = { charts, report };
})();
