// What the tool's pages share: elements and table rows made from data (always as text, never
// as markup), numbers for people to read, and charts of the embedded chart library that keep
// the page's width, with value axes that fit their labels and a scale of its own for each of
// two series whose sizes differ too much for one.
"use strict";
const type274Page = (function () {
  const colours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf"];
  const chartHeight = 240;
  const valueAxisSize = 80;
  const narrowestChart = 320;
  const bodyMargin = 40;

  function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined && text !== null) made.textContent = text;
    if (className) made.className = className;
    return made;
  }

  function readable(value, digits = 6) {
    if (value === null || value === undefined) return "none";
    return String(Number(value.toPrecision(digits)));
  }

  // A row of cells; a cell given as { text, value } keeps its exact value in data-value.
  function tableRow(table, cells, header = false) {
    const row = element("tr");
    cells.forEach((cell, index) => {
      const cellElement = element(header ? "th" : "td");
      if (cell !== null && typeof cell === "object") {
        cellElement.textContent = cell.text;
        if (cell.value !== undefined) cellElement.dataset.value = cell.value === null ? "" : String(cell.value);
      } else {
        cellElement.textContent = cell;
      }
      if (index === 0 || typeof cell === "string") cellElement.classList.add("text");
      row.appendChild(cellElement);
    });
    table.appendChild(row);
    return row;
  }

  function definitionList(list, entries) {
    for (const [term, description] of entries) {
      list.appendChild(element("dt", term));
      list.appendChild(element("dd", description));
    }
  }

  function chartWidth(container) {
    return Math.max(narrowestChart, container.clientWidth || document.body.clientWidth - bodyMargin);
  }

  // A titled chart in the container, kept in `charts` under its name and in the box's
  // data-chart attribute.
  function addChart(charts, container, name, title, options, data) {
    const box = element("div", null, "chart");
    box.dataset.chart = name;
    box.appendChild(element("div", title, "chart-title"));
    container.appendChild(box);
    const chart = new uPlot(Object.assign({ width: chartWidth(container), height: chartHeight }, options), data, box);
    charts[name] = chart;
    return chart;
  }

  // A note above the chart, under its title.
  function addNote(chart, text) {
    const box = chart.root.parentNode;
    box.insertBefore(element("p", text, "chart-note"), chart.root);
  }

  // Two series share a scale only when their sizes are within this factor of each other.
  const sharedScaleFactor = 4;
  function largestSize(values) {
    let largest = 0;
    for (const value of values) if (value !== null && Number.isFinite(value)) largest = Math.max(largest, Math.abs(value));
    return largest;
  }
  // Whether two series, each given as arrays of its values, differ in size too much for one scale.
  function sizesDiffer(first, second) {
    const [a, b] = [first, second].map((arrays) => Math.max(...arrays.map(largestSize)));
    return a > 0 && b > 0 && Math.max(a, b) / Math.min(a, b) > sharedScaleFactor;
  }

  // A value axis wide enough for its longest label: its ticks, its numbers and its title.
  const axisPadding = 28;
  function fittingAxis(options) {
    return Object.assign({
      size: (chart, values, axisIndex) => {
        const axis = chart.axes[axisIndex];
        if (!values) return valueAxisSize;
        chart.ctx.font = axis.font[0];
        const widest = values.reduce((most, text) => Math.max(most, chart.ctx.measureText(String(text)).width), 0);
        return Math.ceil(widest / (window.devicePixelRatio || 1)) + axisPadding + (axis.label ? axis.labelSize : 0);
      },
    }, options);
  }

  // The value axes of a chart of two series, each given as { key, values (arrays of its values),
  // label, colour }: one axis labelled `sharedLabel` on the scale "y", or, when their sizes differ
  // too much for one scale, each series on the scale of its key with an axis of its own in its
  // colour, the first on the left and the second on the right. Returns whether they are
  // separate, the two series' scales and the axes.
  function pairedAxes(first, second, sharedLabel) {
    if (!sizesDiffer(first.values, second.values)) {
      return { separate: false, scales: ["y", "y"], axes: [fittingAxis({ scale: "y", label: sharedLabel })],
               scaleOptions: { y: { auto: true } } };
    }
    return {
      separate: true,
      scales: [first.key, second.key],
      axes: [fittingAxis({ scale: first.key, label: first.label, stroke: first.colour }),
             fittingAxis({ scale: second.key, side: 1, label: second.label, stroke: second.colour,
                           grid: { show: false } })],
      scaleOptions: { [first.key]: ownScale(flatLineShares[0]), [second.key]: ownScale(flatLineShares[1]) },
    };
  }

  // A flat line is drawn across the middle of its scale, so two flat lines on scales of their
  // own would cover each other: the first is kept at two thirds of the chart's height and the
  // second at one third, each axis still reading its value.
  const flatLineShares = [2 / 3, 1 / 3];
  const flatLineSpan = 0.2;  // of the value, or 1 for a value of 0
  const rangePadding = 0.1;
  function ownScale(shareBelow) {
    return {
      auto: true,
      range: (chart, min, max) => {
        if (min === null || max === null) return [min, max];
        if (min !== max) return uPlot.rangeNum(min, max, rangePadding, true);
        const span = min === 0 ? 1 : Math.abs(min) * flatLineSpan;
        return [min - span * shareBelow, min + span * (1 - shareBelow)];
      },
    };
  }

  // The charts follow the width of their containers when the window changes.
  function resizeWithWindow(charts) {
    window.addEventListener("resize", () => {
      for (const chart of Object.values(charts)) {
        chart.setSize({ width: chartWidth(chart.root.parentNode.parentNode), height: chartHeight });
      }
    });
  }

  return { colours, chartHeight, valueAxisSize, element, readable, tableRow, definitionList, chartWidth, addChart,
           addNote, resizeWithWindow, fittingAxis, pairedAxes };
})();
