// A console reporter that, after the usual table, prints our figure next to
// its peer's (GTK 3 on the same work, or one plain blit) with the ratio, so
// every comparison is measured in one run on one machine.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Pair {
  std::string label;
  std::string ours;       // benchmark names as reported
  std::string peer;       // empty: none
  std::string reference;  // one blit, say; empty: none
};

class SideBySide : public benchmark::ConsoleReporter {
 public:
  explicit SideBySide(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0 || r.run_type != Run::RT_Iteration) continue;
      // The best of repeated runs: a shared machine only ever adds time.
      const double s = r.real_accumulated_time / double(r.iterations);
      auto [it, fresh] = seconds_.emplace(r.benchmark_name(), s);
      if (!fresh && s < it->second) it->second = s;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const Pair& p : pairs_) {
      auto ours = seconds_.find(p.ours);
      if (ours == seconds_.end()) continue;
      if (!header) {
        std::printf("\n%-44s %12s %12s %9s %10s %10s\n", "side by side", "ours", "peer", "ours/peer", "ours/ref",
                    "peer/ref");
        header = true;
      }
      auto peer = p.peer.empty() ? seconds_.end() : seconds_.find(p.peer);
      auto ref = p.reference.empty() ? seconds_.end() : seconds_.find(p.reference);
      std::string peerText = "-", ratio = "-", oursRef = "-", peerRef = "-";
      if (peer != seconds_.end()) {
        peerText = Time(peer->second);
        ratio = Fixed(ours->second / peer->second);
      }
      if (ref != seconds_.end()) {
        oursRef = Fixed(ours->second / ref->second);
        if (peer != seconds_.end()) peerRef = Fixed(peer->second / ref->second);
      }
      std::printf("%-44s %12s %12s %9s %10s %10s\n", p.label.c_str(), Time(ours->second).c_str(), peerText.c_str(),
                  ratio.c_str(), oursRef.c_str(), peerRef.c_str());
    }
    std::fflush(stdout);
  }

  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  static std::string Fixed(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
  }
  static std::string Time(double s) {
    char b[32];
    if (s >= 0.1) std::snprintf(b, sizeof b, "%.3f s", s);
    else if (s >= 1e-4) std::snprintf(b, sizeof b, "%.2f ms", s * 1e3);
    else std::snprintf(b, sizeof b, "%.1f us", s * 1e6);
    return b;
  }

  std::vector<Pair> pairs_;
  std::map<std::string, double> seconds_;
};

}  // namespace bench
