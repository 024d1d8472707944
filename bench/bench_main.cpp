#include "bench/ratio.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tamsel_bench {
namespace {

struct RatioSpec {
  std::string name, baseline;
  double goal;
};

std::vector<RatioSpec> &Ratios() {
  static std::vector<RatioSpec> ratios;
  return ratios;
}

// Keeps the time per iteration of every repetition it prints, in nanoseconds.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, std::vector<double>> nanos;

  // With --benchmark_report_aggregates_only the repetitions arrive as their median alone.
  std::map<std::string, double> reported_medians;

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.iterations <= 0)
        continue;
      const double per_iteration =
          run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      if (run.run_type == Run::RT_Iteration)
        nanos[run.benchmark_name()].push_back(per_iteration);
      else if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime)
        reported_medians[run.run_name.str()] = per_iteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median over the repetitions of Name (the mean of the middle two for an even count), or
  // 0 when it did not run.
  double Median(const std::string &name) const {
    if (const auto reported = reported_medians.find(name); reported != reported_medians.end())
      return reported->second;
    const auto found = nanos.find(name);
    if (found == nanos.end() || found->second.empty())
      return 0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }
};

} // namespace

int RegisterRatio(const char *name, const char *baseline, double goal) {
  Ratios().push_back({name, baseline, goal});
  return 0;
}

} // namespace tamsel_bench

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  tamsel_bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto &ratios = tamsel_bench::Ratios();
  if (!ratios.empty())
    std::printf("\n%-48s %-40s %10s %8s\n", "Ratio", "Baseline", "measured", "goal");
  for (const auto &r : ratios) {
    const double a = reporter.Median(r.name), b = reporter.Median(r.baseline);
    if (a <= 0 || b <= 0)
      continue; // filtered out of this run
    const double ratio = a / b;
    // Goals below 1 (a part of the baseline) need more digits to be read.
    const bool small = r.goal > 0 && r.goal < 1;
    if (r.goal > 0)
      std::printf("%-48s %-40s %9.*fx %7.*fx %s\n", r.name.c_str(), r.baseline.c_str(),
                  small ? 4 : 2, ratio, small ? 3 : 2, r.goal, ratio <= r.goal ? "met" : "MISSED");
    else
      std::printf("%-48s %-40s %9.2fx %8s\n", r.name.c_str(), r.baseline.c_str(), ratio, "-");
  }
  benchmark::Shutdown();
  return 0;
}
