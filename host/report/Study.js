// Builds the study report from the table of cases in the page: the key figures against each
// swept parameter as charts, the failed cases with their reasons, and the table of all cases,
// sortable by any column and shown a page at a time so that large studies stay quick.
"use strict";
(function () {
  const { colours, element, readable, tableRow, addNote, fittingAxis, pairedAxes } = type274Page;
  const study = JSON.parse(document.getElementById("study-data").textContent);
  const charts = {};
  const addChart = (...chartArguments) => type274Page.addChart(charts, ...chartArguments);

  const columnIndex = new Map(study.columns.map((name, index) => [name, index]));
  const cellText = (row, index) => (index === undefined ? "" : row[index] ?? "");
  const field = (row, name) => cellText(row, columnIndex.get(name));

  // A decimal number as the tool writes one; the spellings of numbers that are not finite
  // may stand in a numeric column too.
  const decimal = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
  const notFinite = new Set(["nan", "-nan", "inf", "-inf", "+inf"]);
  const numberOf = (text) => (decimal.test(text) ? Number(text) : null);
  const numericColumns = study.columns.map((_, index) => {
    let numbers = 0;
    for (const row of study.rows) {
      const text = cellText(row, index);
      if (numberOf(text) !== null) ++numbers;
      else if (text !== "" && !notFinite.has(text.toLowerCase())) return false;
    }
    return numbers > 0;
  });

  const failedRows = study.rows.filter((row) => field(row, "status") !== "ok");
  const completedRows = study.rows.filter((row) => field(row, "status") === "ok");

  function headline() {
    const swept = study.swept.length > 0 ? `; swept: ${study.swept.join(" and ")}` : "";
    document.getElementById("headline").textContent =
      `${study.rows.length} cases: ${completedRows.length} ok, ${failedRows.length} failed${swept}`;
  }

  // The key figures, each chart one or two of them, and the label of its value axis (of the one
  // axis of two figures that share a scale; each figure on an axis of its own is labelled with
  // its name). The model fixes no units, so the axes have none.
  const figureCharts = [
    ["min_leaving_temperature", "Minimum leaving temperature", "leaving temperature",
     [["min_leaving_temperature", "minimum leaving temperature"]]],
    ["loop_energies", "Energy drawn from and rejected to the loop", "energy",
     [["energy_drawn", "energy drawn from the loop"], ["energy_rejected", "energy rejected to the loop"]]],
    ["mean_ratios", "Mean capacity/power", "mean capacity/power",
     [["mean_capacity_to_power_heating", "heating capacity/power"],
      ["mean_capacity_to_power_cooling", "cooling capacity/power"]]],
    ["max_part_load_ratio", "Largest part-load ratio", "largest part-load ratio",
     [["max_part_load_ratio", "largest part-load ratio"]]],
  ];

  // Each case is marked on its line up to this many cases in a chart; more would hide the
  // line and slow large studies down.
  const largestMarkedCount = 200;

  const byNumbers = (a, b) => {
    for (let at = 0; at < a.length; ++at) {
      if (a[at] !== b[at]) return a[at] - b[at];
    }
    return 0;
  };

  // The completed cases for a chart against `parameter`: one group for each combination of
  // the other swept parameters' values, in ascending order, each with its cases along x.
  function groupsAgainst(parameter, others) {
    const groups = new Map();
    for (const row of completedRows) {
      const x = numberOf(field(row, parameter));
      const values = others.map((other) => numberOf(field(row, other)));
      if (x === null || values.includes(null)) continue;
      const key = others.map((other) => field(row, other)).join("\u0000");
      if (!groups.has(key)) groups.set(key, { values, label: others.map((other) => `${other} = ${field(row, other)}`).join(", "), rows: [] });
      groups.get(key).rows.push({ x, row });
    }
    const sorted = [...groups.values()].sort((a, b) => byNumbers(a.values, b.values));
    for (const group of sorted) group.rows.sort((a, b) => a.x - b.x);
    return sorted;
  }

  function figuresSection() {
    const note = document.getElementById("figures-note");
    const container = document.getElementById("figure-charts");
    if (study.swept.length === 0) {
      note.textContent = "No parameter was swept: the cases are compared in the table below.";
      return;
    }
    note.textContent = "Each point is one case that ran to completion; failed cases are left out. " +
      (study.swept.length > 1 ? "Against each swept parameter there is one set of charts for each value of the other." : "");
    for (const parameter of study.swept) {
      const others = study.swept.filter((other) => other !== parameter);
      const section = element("div");
      section.dataset.against = parameter;
      section.appendChild(element("h3", `Against ${parameter}`));
      container.appendChild(section);
      const groups = groupsAgainst(parameter, others);
      if (groups.length === 0) section.appendChild(element("p", "No case with a value of it ran to completion."));
      for (const group of groups) {
        if (group.label) section.appendChild(element("h4", group.label, "chart-group-title"));
        const grid = element("div", null, "chart-group");
        section.appendChild(grid);
        const xs = group.rows.map((point) => point.x);
        for (const [figure, title, axisLabel, lines] of figureCharts) {
          const cell = element("div");
          grid.appendChild(cell);
          const name = `${figure} against ${parameter}${group.label ? ` at ${group.label}` : ""}`;
          const values = lines.map(([column]) => group.rows.map((point) => numberOf(field(point.row, column))));
          // Two figures whose sizes differ too much for one scale each have a scale and an axis of their own.
          const { separate, scales: lineScales, axes: valueAxes, scaleOptions } = lines.length === 2
            ? pairedAxes(...lines.map(([column, label], index) => ({ key: column, values: [values[index]], label,
                                                                      colour: colours[index] })), axisLabel)
            : { separate: false, scales: ["y"], axes: [fittingAxis({ label: axisLabel })], scaleOptions: { y: { auto: true } } };
          const scales = { x: { time: false }, ...scaleOptions };
          const chart = addChart(cell, name, title, {
            scales,
            axes: [{ label: parameter }, ...valueAxes],
            series: [{ label: parameter }].concat(lines.map(([, label], index) => ({
              label, stroke: colours[index], width: 2, spanGaps: true, scale: lineScales[index],
              points: { show: xs.length <= largestMarkedCount, size: 6, stroke: colours[index], fill: colours[index] } }))),
          }, [xs, ...values]);
          if (separate) {
            const [left, right] = lines.map(([, label]) => label);
            addNote(chart, `${left[0].toUpperCase()}${left.slice(1)} on the left axis, ${right} on the right: ` +
                           "their sizes differ too much for one scale.");
          }
        }
      }
    }
  }

  function failedSection() {
    const note = document.getElementById("failed-note");
    const table = document.getElementById("failed-table");
    if (failedRows.length === 0) {
      note.textContent = "Every case ran to completion.";
      table.hidden = true;
      return;
    }
    note.textContent = `${failedRows.length} of ${study.rows.length} cases failed:`;
    tableRow(table, ["Case", "Input", "Reason"], true);
    for (const row of failedRows) {
      const shown = tableRow(table, [field(row, "name"), field(row, "input"), field(row, "reason")]);
      shown.dataset.case = field(row, "name");
    }
  }

  // The table of cases: sorted by one column, ascending or descending (empty and non-numeric
  // values of a numeric column last either way), ties in the cases' order.
  const casesPerPage = 100;
  const collator = new Intl.Collator(undefined, { numeric: true });
  let order = study.rows.map((_, position) => position);
  let sorting = { column: null, descending: false };
  let firstShown = 0;

  function compareCases(column, descending) {
    const direction = descending ? -1 : 1;
    if (numericColumns[column]) {
      const values = study.rows.map((row) => numberOf(cellText(row, column)));
      return (a, b) => {
        if (values[a] === null || values[b] === null) {
          return (values[a] === null) - (values[b] === null) || a - b;
        }
        return direction * (values[a] - values[b]) || a - b;
      };
    }
    return (a, b) => direction * collator.compare(cellText(study.rows[a], column), cellText(study.rows[b], column)) ||
                     a - b;
  }

  function sortCases(column) {
    const descending = sorting.column === column && !sorting.descending;
    sorting = { column, descending };
    order = study.rows.map((_, position) => position).sort(compareCases(column, descending));
    firstShown = 0;
    showCases();
  }

  function showCases() {
    const table = document.getElementById("cases-table");
    table.replaceChildren();
    const head = element("thead");
    const body = element("tbody");
    table.append(head, body);
    const header = tableRow(head, study.columns, true);
    [...header.children].forEach((heading, column) => {
      heading.dataset.column = study.columns[column];
      if (sorting.column === column) heading.setAttribute("aria-sort", sorting.descending ? "descending" : "ascending");
      heading.tabIndex = 0;
      heading.addEventListener("click", () => sortCases(column));
      heading.addEventListener("keydown", (event) => {
        if (event.key !== "Enter" && event.key !== " ") return;
        event.preventDefault();
        sortCases(column);
        document.querySelector(`#cases-table th[data-column="${CSS.escape(study.columns[column])}"]`).focus();
      });
    });
    for (const position of order.slice(firstShown, firstShown + casesPerPage)) {
      const row = study.rows[position];
      const shown = tableRow(body, study.columns.map((_, column) => {
        const text = cellText(row, column);
        const value = numberOf(text);
        return numericColumns[column] ? { text: value === null ? text : readable(value), value: text } : text;
      }));
      // A number shown shorter than the table writes it shows its full text under the pointer.
      [...shown.children].forEach((cell, column) => {
        if (cell.textContent !== cellText(row, column)) cell.title = cellText(row, column);
      });
      shown.dataset.case = field(row, "name");
      if (field(row, "status") !== "ok") shown.classList.add("case-failed");
    }
    pager();
  }

  function pager() {
    const container = document.getElementById("cases-pager");
    container.replaceChildren();
    if (study.rows.length <= casesPerPage) return;
    const last = Math.min(firstShown + casesPerPage, study.rows.length);
    const button = (label, target, enabled) => {
      const made = element("button", label);
      made.type = "button";
      made.disabled = !enabled;
      made.addEventListener("click", () => {
        firstShown = target;
        showCases();
      });
      return made;
    };
    container.append(button("Previous", Math.max(0, firstShown - casesPerPage), firstShown > 0),
                     button("Next", firstShown + casesPerPage, last < study.rows.length),
                     element("span", `cases ${firstShown + 1} to ${last} of ${study.rows.length}`));
  }

  headline();
  figuresSection();
  failedSection();
  showCases();
  type274Page.resizeWithWindow(charts);
  // For whoever inspects the page: every chart by name, and the study's table.
  window.type274Study = { charts, study };
})();
