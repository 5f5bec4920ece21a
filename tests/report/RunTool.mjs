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

// Runs the tool (under `launcher` when one is given) in `directory`; throws when it exits with
// another status than `expectedStatus`.
export function runTool(tool, args, directory, launcher = [], expectedStatus = 0) {
  const command = launcher.length > 0 ? launcher[0] : tool;
  const commandArgs = launcher.length > 0 ? [...launcher.slice(1), tool, ...args] : args;
  const result = spawnSync(command, commandArgs, { cwd: directory, encoding: "utf8" });
  if (result.error) throw result.error;
  if (result.status !== expectedStatus) {
    throw new Error(`${tool} ${args.join(" ")} exited ${result.status}:\n${result.stdout}\n${result.stderr}`);
  }
  return result.stdout;
}

// The records of a CSV text: a field in double quotes may hold commas, line ends and doubled
// quotes; empty lines are no records.
function csvRecords(text) {
  const records = [];
  let record = [];
  let field = "";
  let quoted = false;
  let started = false;
  const endRecord = () => {
    if (started) records.push([...record, field]);
    record = [];
    field = "";
    started = false;
  };
  for (let at = 0; at < text.length; ++at) {
    const c = text[at];
    if (quoted) {
      if (c !== '"') field += c;
      else if (text[at + 1] === '"') field += text[++at];
      else quoted = false;
    } else if (c === "\n" || (c === "\r" && text[at + 1] === "\n")) {
      if (c === "\r") ++at;
      endRecord();
    } else {
      started = true;
      if (c === '"') quoted = true;
      else if (c === ",") {
        record.push(field);
        field = "";
      } else field += c;
    }
  }
  endRecord();
  return records;
}

// The rows of a CSV with a header, as objects of numbers (empty fields as null) or texts.
export function readCsv(file) {
  const [header, ...records] = csvRecords(fs.readFileSync(file, "utf8"));
  return records.map((fields) => {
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
