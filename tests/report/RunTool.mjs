// Runs type274-run as a user does, and reads what it writes: shared by the report's tests.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const outputColumns = ["time", "load", "entering_temperature", "part_load_ratio", "leaving_temperature",
                              "capacity_to_power", "power"];

// A fresh directory for one case; removed by the caller with removeScratch.
export function scratchDirectory(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `type274-${name}-`));
}

export function removeScratch(directory) {
  fs.rmSync(directory, { recursive: true, force: true });
}

// Runs the tool (under `launcher` when one is given) in `directory`; throws on a failed run.
export function runTool(tool, args, directory, launcher = []) {
  const command = launcher.length > 0 ? launcher[0] : tool;
  const commandArgs = launcher.length > 0 ? [...launcher.slice(1), tool, ...args] : args;
  const result = spawnSync(command, commandArgs, { cwd: directory, encoding: "utf8" });
  if (result.error) throw result.error;
  if (result.status !== 0) {
    throw new Error(`${tool} ${args.join(" ")} exited ${result.status}:\n${result.stdout}\n${result.stderr}`);
  }
  return result.stdout;
}

// The rows of a CSV with a header, as objects of numbers (empty fields as null) or texts.
export function readCsv(file) {
  const lines = fs.readFileSync(file, "utf8").split("\n").filter((line) => line !== "");
  const header = lines[0].split(",");
  return lines.slice(1).map((line) => {
    const fields = line.split(",");
    const row = {};
    header.forEach((name, index) => {
      const field = fields[index];
      const number = Number(field);
      row[name] = field === "" ? null : Number.isNaN(number) && field !== "nan" ? field : number;
    });
    return row;
  });
}

// The two JSON blocks of a report page.
export function reportData(html) {
  const block = (id) => {
    const start = html.indexOf(`<script type="application/json" id="${id}">`);
    const from = html.indexOf(">", start) + 1;
    return JSON.parse(html.slice(from, html.indexOf("</script>", from)));
  };
  return { series: block("series-data"), report: block("report-data") };
}
