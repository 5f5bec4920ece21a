// The Windows tool under Wine writes the same report as the native tool, for the built-in year
// and for a small CSV: the same bytes but for line endings and the library's own path, which
// names a different file on each side.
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

// The page with its line endings made LF and every mention of the library's path taken out.
function comparable(file) {
  const html = fs.readFileSync(file, "utf8").replaceAll("\r\n", "\n");
  const { report } = reportData(html);
  const library = JSON.stringify(report.run.library).slice(1, -1);
  return html.split(library).join("LIBRARY");
}

const native = option("--native");
const windows = option("--windows");
let passed = 0;
let failed = 0;
const series = ["time,load,entering_temperature", "0.25,100,10", "1,3000,10", "2,-3000,25", "3,9000,-50", "4,1,1e308"];
for (const [name, args] of [["built-in-year", []], ["small-series", ["--input", "small.csv"]]]) {
  const reports = [];
  for (const [side, tool, launcher] of [["native", native, []], ["windows", windows, ["wine"]]]) {
    const directory = scratchDirectory(`${name}-${side}`);
    try {
      fs.writeFileSync(path.join(directory, "small.csv"), series.join("\n") + "\n");
      runTool(tool, [...args, "--listing", "listing.txt", "--report", "report.html"], directory, launcher);
      reports.push(comparable(path.join(directory, "report.html")));
    } finally {
      removeScratch(directory);
    }
  }
  if (reports[0] === reports[1]) {
    ++passed;
  } else {
    ++failed;
    let at = 0;
    while (reports[0][at] === reports[1][at]) ++at;
    console.log(`FAILED: ${name}: the reports differ from byte ${at}:\n` +
                `native:  ${reports[0].slice(Math.max(0, at - 80), at + 80)}\n` +
                `windows: ${reports[1].slice(Math.max(0, at - 80), at + 80)}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
