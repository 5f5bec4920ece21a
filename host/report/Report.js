// Builds the report from the data in the page: the run's setting and findings as tables, the
// series, the performance map and the months as charts of the embedded chart library.
"use strict";
(function () {
  const report = JSON.parse(document.getElementById("report-data").textContent);
  const flatSeries = JSON.parse(document.getElementById("series-data").textContent);

  const columnNames = ["time", "load", "entering_temperature", "part_load_ratio", "leaving_temperature",
                       "capacity_to_power", "power"];
  const stepCount = flatSeries.length / columnNames.length;
  const column = {};
  columnNames.forEach((name, offset) => {
    const values = new Array(stepCount);
    for (let step = 0; step < stepCount; ++step) values[step] = flatSeries[step * columnNames.length + offset];
    column[name] = values;
  });

  const { colours, valueAxisSize, element, readable, tableRow, definitionList } = type274Page;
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

  function runSection() {
    const run = report.run;
    document.getElementById("headline").textContent =
      `${run.steps} steps of ${run.series}, through ${run.library}`;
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
    const figures = document.getElementById("summary-figures");
    const shownAbove = new Set(["Library", "Protocol version", "Series", "Notices", "Warnings", "Errors"]);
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

  function seriesSection() {
    const container = document.getElementById("series-charts");
    const time = column.time;
    const plots = [
      ["load", "Load", [["load", "load"]]],
      ["temperatures", "Entering and leaving temperature",
       [["entering_temperature", "entering temperature"], ["leaving_temperature", "leaving temperature"]]],
      ["part_load_ratio", "Part-load ratio", [["part_load_ratio", "part-load ratio"]]],
      ["power", "Power", [["power", "power"]]],
      ["capacity_to_power", "Capacity/power", [["capacity_to_power", "capacity/power"]]],
    ];
    for (const [name, title, lines] of plots) {
      const chart = addChart(container, name, title, {
        scales: { x: { time: false } },
        cursor: { sync: { key: "series" } },
        plugins: [zoomAndPan(), linkZoom()],
        series: [{ label: "time" }].concat(lines.map(([, label], index) => ({
          label, stroke: colours[index], width: 1, points: { show: false } }))),
        axes: [{ label: "time" }, { size: valueAxisSize }],
      }, [time].concat(lines.map(([key]) => column[key])));
      linkedCharts.push(chart);
    }
  }

  // The run's operating points of one branch: one for each entering temperature, at most
  // largestPointCount of them, taken evenly.
  const largestPointCount = 4000;
  function operatingPoints(heating) {
    const firstEvaluated = report.run.startTime + report.run.timeStep / 2;
    const byTemperature = new Map();
    for (let step = 0; step < stepCount; ++step) {
      const load = column.load[step];
      const entering = column.entering_temperature[step];
      if (!(column.time[step] >= firstEvaluated) || entering === null) continue;
      if ((load !== null && load >= 0) !== heating || byTemperature.has(entering)) continue;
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
      `capacity is the size of the load divided by the part-load ratio. The dots are the run's own steps.`;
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
      const curve = (label, colour) => ({ label, stroke: colour, width: 2, spanGaps: true, points: { show: false } });
      const dots = (label, colour) => ({ label, stroke: colour, fill: colour, paths: () => null,
                                         points: { show: true, size: 4, stroke: colour, fill: colour } });
      const axes = [{ label: "entering temperature" }, { size: valueAxisSize }];
      const scales = { x: { time: false } };
      addChart(container, `map_${branch}_capacity_power`, `${branch[0].toUpperCase()}${branch.slice(1)}: capacity and power`, {
        scales, axes, series: [{ label: "entering temperature" }, curve("capacity", colours[0]), curve("power", colours[1]),
                               dots("run's capacity", colours[0]), dots("run's power", colours[1])],
      }, [columnOf(0), columnOf(1), columnOf(2), columnOf(4), columnOf(5)]);
      addChart(container, `map_${branch}_capacity_to_power`, `${branch[0].toUpperCase()}${branch.slice(1)}: capacity/power`, {
        scales, axes, series: [{ label: "entering temperature" }, curve("capacity/power", colours[2]),
                               dots("run's capacity/power", colours[2])],
      }, [columnOf(0), columnOf(3), columnOf(6)]);
    }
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
      axes: [{ values: (chart, splits) => splits.map((at) => labels[at - 1] || ""), incrs: [1], space: 20 }, { size: valueAxisSize }],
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
