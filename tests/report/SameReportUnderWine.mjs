// The Windows tool under Wine writes the same report as the native tool, for the built-in year
// and for a small CSV: the same bytes but for line endings and the library's own path, which
// names a different file on each side. Its study report of a sweep over two parameters is the
// native one's but for line endings.
//
// Usage: node SameReportUnderWine.mjs --native PATH/type274-run --windows PATH/type274-run.exe
import fs from "node:fs";
import path from "node:path";
import { removeScratch, reportData, runTool, scratchDirectory } from "./RunTool.mjs";

function option(name) {
  const index = process.argv.indexOf(name);
  if (index < 0) throw new Error(`usage: node SameReportUnderWine.mjs --native TOOL --windows TOOL.exe`);
  return path.resolve(process.argv[index + 1]);
}

const withLf = (file) => fs.readFileSync(file, "utf8").replaceAll("\r\n", "\n");

// The report with its line endings made LF and every mention of the library's path taken out.
function comparableReport(file) {
  const html = withLf(file);
  const { report } = reportData(html);
  const library = JSON.stringify(report.run.library).slice(1, -1);
  return html.split(library).join("LIBRARY");
}

const native = option("--native");
const windows = option("--windows");
let passed = 0;
let failed = 0;
const series = ["time,load,entering_temperature", "0.25,100,10", "1,3000,10", "2,-3000,25", "3,9000,-50", "4,1,1e308"];
const reportArgs = ["--listing", "listing.txt", "--report", "report.html"];
const studyArgs = ["study", "--sweep", "flow_rate=100:2000:500", "--sweep", "specific_heat=3.6,4.19", "--out", "study"];
// Each comparison: its name, the tool's arguments, the page it writes and how it is compared.
const comparisons = [
  ["built-in-year", reportArgs, "report.html", comparableReport],
  ["small-series", ["--input", "small.csv", ...reportArgs], "report.html", comparableReport],
  ["study", studyArgs, path.join("study", "study.html"), withLf],
];
for (const [name, args, page, comparable] of comparisons) {
  const pages = [];
  for (const [side, tool, launcher] of [["native", native, []], ["windows", windows, ["wine"]]]) {
    const directory = scratchDirectory(`${name}-${side}`);
    try {
      fs.writeFileSync(path.join(directory, "small.csv"), series.join("\n") + "\n");
      runTool(tool, args, directory, launcher);
      pages.push(comparable(path.join(directory, page)));
    } finally {
      removeScratch(directory);
    }
  }
  if (pages[0] === pages[1]) {
    ++passed;
  } else {
    ++failed;
    let at = 0;
    while (pages[0][at] === pages[1][at]) ++at;
    console.log(`FAILED: ${name}: the pages differ from byte ${at}:\n` +
                `native:  ${pages[0].slice(Math.max(0, at - 80), at + 80)}\n` +
                `windows: ${pages[1].slice(Math.max(0, at - 80), at + 80)}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
