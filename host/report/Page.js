// What the tool's pages share: elements and table rows made from data (always as text, never
// as markup), numbers for people to read, and charts of the embedded chart library that keep
// the page's width.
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

  // The charts follow the width of their containers when the window changes.
  function resizeWithWindow(charts) {
    window.addEventListener("resize", () => {
      for (const chart of Object.values(charts)) {
        chart.setSize({ width: chartWidth(chart.root.parentNode.parentNode), height: chartHeight });
      }
    });
  }

  return { colours, chartHeight, valueAxisSize, element, readable, tableRow, definitionList, chartWidth, addChart,
           resizeWithWindow };
})();
