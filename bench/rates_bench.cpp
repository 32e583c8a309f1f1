// The conversions against the C library doing the same job, and the lookup,
// in one run. Prints Google Benchmark's table, then the ratios that matter.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "rates/rate_lookup.h"
#include "trade_tables.h"

using namespace coatwise;

namespace {

const NumberFormat pointFormat{'.', ','};
const NumberFormat commaFormat{',', '\xA0'};

// Texts as the window's selectors hold them, plus a few typed ones.
const std::vector<std::string> texts = {"1",   "10",   "0.5",   "1.1",    "2.5", "70",
                                        "100", "12.9", "103.2", " 50.6 ", "1e3", "0.000015"};

const std::vector<long double> rates = [] {
    std::vector<long double> all;
    for (Metal metal : allMetals) {
        for (const RateEntry& entry : rateTable(metal).entries()) all.push_back(entry.rate);
    }
    return all;
}();

void ParseNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(parseNumber(text, pointFormat));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}

void StrtoldL(benchmark::State& state) {
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(strtold_l(text.c_str(), nullptr, c));
    }
    freelocale(c);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}

void FormatNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (long double rate : rates) benchmark::DoNotOptimize(formatNumber(rate, pointFormat));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rates.size()));
}

void Snprintf15Lg(benchmark::State& state) {
    char buffer[64];
    for (auto _ : state) {
        for (long double rate : rates) {
            snprintf(buffer, sizeof buffer, "%.15Lg", rate);
            benchmark::DoNotOptimize(std::string(buffer));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rates.size()));
}

void LookupWorstCase(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(lookupRate(Metal::Zinc, "10", "100", pointFormat));
}

// Every pair the window's lists offer, all eight metals, as the window holds
// them (decimal comma), per lookup.
struct ListPair {
    Metal metal;
    std::string density, efficiency;
};
// Made on first use: the trade tables are built by another file's static initialisers.
const std::vector<ListPair>& listPairs() {
    static const std::vector<ListPair> pairs = [] {
        std::vector<ListPair> all;
        for (const auto& table : coatwise::testing::tradeTables()) {
            for (const auto& d : table.densityItems)
                for (const auto& f : table.efficiencyItems) all.push_back({table.metal, d, f});
        }
        return all;
    }();
    return pairs;
}

void LookupAllListPairs(benchmark::State& state) {
    for (auto _ : state) {
        for (const ListPair& p : listPairs()) {
            benchmark::DoNotOptimize(lookupRate(p.metal, p.density, p.efficiency, commaFormat));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(listPairs().size()));
}

BENCHMARK(ParseNumber);
BENCHMARK(StrtoldL);
BENCHMARK(FormatNumber);
BENCHMARK(Snprintf15Lg);
BENCHMARK(LookupWorstCase);
BENCHMARK(LookupAllListPairs);

// Keeps the time per item of each run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerItem;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double items = run.counters.count("items_per_second")
                                     ? static_cast<double>(run.counters.at("items_per_second"))
                                     : 0.0;
            nsPerItem[run.benchmark_name()] =
                items > 0 ? 1e9 / items : run.GetAdjustedRealTime();  // ns per iteration otherwise
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nsPerItem;
    if (t.count("ParseNumber") && t.count("StrtoldL")) {
        printf("parseNumber:  %.1f ns per text, strtold_l %.1f ns: %.2fx faster\n",
               t["ParseNumber"], t["StrtoldL"], t["StrtoldL"] / t["ParseNumber"]);
    }
    if (t.count("FormatNumber") && t.count("Snprintf15Lg")) {
        printf("formatNumber: %.1f ns per rate, snprintf %%.15Lg %.1f ns: %.2fx faster\n",
               t["FormatNumber"], t["Snprintf15Lg"], t["Snprintf15Lg"] / t["FormatNumber"]);
    }
    if (t.count("LookupWorstCase") && t.count("LookupAllListPairs")) {
        printf(
            "lookupRate:   zinc's last entry %.1f ns, a list pair on average %.1f ns (%zu pairs)\n",
            t["LookupWorstCase"], t["LookupAllListPairs"], listPairs().size());
    }
    benchmark::Shutdown();
}
