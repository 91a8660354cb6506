// bench_table: the table of ratios of the benchmarks.
//
//   bench_table <ratios.txt> <results-dir>
//
// ratios.txt has one line per comparison, "operation | program | ours | yardstick | goal" (blank
// lines and lines starting with '#' are skipped); ours and yardstick are benchmark run names as
// the program reports them. <results-dir>/<program>.json is the program's JSON output run with
// repetitions; each side's time is its median real time. The ratio is the yardstick's time over
// ours (above 1: ours is faster) and meets the goal when it is at least the goal. A program without
// a results file is listed as not run. Exit status 1 when a result is missing or failed.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct Side {
  double ns = 0;
  std::string error;
};

std::string Trim(std::string s) {
  const char* blanks = " \t\r\n";
  const auto b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

double ToNs(double t, const std::string& unit) {
  if (unit == "us") return t * 1e3;
  if (unit == "ms") return t * 1e6;
  if (unit == "s") return t * 1e9;
  return t;
}

std::string Time(double ns) {
  char buf[32];
  if (ns >= 1e9) {
    std::snprintf(buf, sizeof buf, "%.2f s", ns / 1e9);
  } else if (ns >= 1e6) {
    std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(buf, sizeof buf, "%.2f us", ns / 1e3);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f ns", ns);
  }
  return buf;
}

// Two decimals, or three significant digits below 0.1 (costly roads against bare ones).
std::string Ratio(double r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, r >= 0.1 ? "%.2f" : "%.3g", r);
  return buf;
}

// Run name -> median time (or the error) of one program's results.
std::map<std::string, Side> Read(const std::string& path) {
  std::map<std::string, Side> out;
  std::ifstream in(path);
  if (!in) return out;
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("benchmarks")) return out;
  for (const auto& b : j["benchmarks"]) {
    const std::string name = b.value("run_name", b.value("name", ""));
    if (b.value("error_occurred", false)) {
      out[name].error = b.value("error_message", "failed");
      continue;
    }
    const bool median = b.value("aggregate_name", "") == "median";
    const bool single = b.value("run_type", "") == "iteration";
    if (!median && !(single && !out.count(name))) continue;
    if (!out[name].error.empty()) continue;
    out[name].ns = ToNs(b.value("real_time", 0.0), b.value("time_unit", "ns"));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bench_table <ratios.txt> <results-dir>\n";
    return 2;
  }
  std::ifstream spec(argv[1]);
  if (!spec) {
    std::cerr << "bench_table: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::map<std::string, std::map<std::string, Side>> results;
  bool all_ok = true;
  std::printf("%-40s %12s %12s %8s %7s\n", "operation", "ours", "yardstick", "ratio", "goal");
  std::string line;
  while (std::getline(spec, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '|');) cells.push_back(Trim(cell));
    if (cells.size() != 5) {
      std::cerr << "bench_table: bad line: " << line << "\n";
      all_ok = false;
      continue;
    }
    const std::string& program = cells[1];
    const std::string file = std::string(argv[2]) + "/" + program + ".json";
    if (!std::ifstream(file)) {
      std::printf("%-40s not run (%s)\n", cells[0].c_str(), program.c_str());
      continue;
    }
    if (!results.count(program)) results[program] = Read(file);
    const auto& r = results[program];
    auto find = [&](const std::string& name) -> std::optional<Side> {
      auto it = r.find(name);
      if (it == r.end()) return std::nullopt;
      return it->second;
    };
    const auto ours = find(cells[2]);
    const auto yard = find(cells[3]);
    const double goal = std::atof(cells[4].c_str());
    std::string verdict;
    if (!ours || !yard) {
      verdict = "no result: " + (!ours ? cells[2] : cells[3]);
    } else if (!ours->error.empty() || !yard->error.empty()) {
      verdict = "failed: " + (!ours->error.empty() ? ours->error : yard->error);
    }
    if (!verdict.empty()) {
      all_ok = false;
      std::printf("%-40s %s\n", cells[0].c_str(), verdict.c_str());
      continue;
    }
    const double ratio = ours->ns > 0 ? yard->ns / ours->ns : 0;
    std::printf("%-40s %12s %12s %7sx %6sx%s\n", cells[0].c_str(), Time(ours->ns).c_str(),
                Time(yard->ns).c_str(), Ratio(ratio).c_str(), Ratio(goal).c_str(),
                ratio + 1e-12 >= goal ? "" : "  below goal");
  }
  return all_ok ? 0 : 1;
}
