// The conversions against the C library doing the same job, and the lookup,
// in one run. Prints Google Benchmark's table, then the ratios that matter.
// On x86 the same three are also measured on the software arithmetic (the
// way every other processor computes the numbers) in the same run.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rates/rate_lookup.h"
#include "trade_tables.h"

#if COATWISE_EXTENDED_X87 && __has_include("software_path.h")
#include "software_path.h"
#define COATWISE_BENCH_SOFTWARE_PATH 1
#endif

using namespace coatwise;

namespace {

const NumberFormat pointFormat{'.', ','};
const NumberFormat commaFormat{',', '\xA0'};

// Texts as the window's selectors hold them, plus a few typed ones.
const std::vector<std::string> texts = {"1",   "10",   "0.5",   "1.1",    "2.5", "70",
                                        "100", "12.9", "103.2", " 50.6 ", "1e3", "0.000015"};

const std::vector<Extended> rates = [] {
    std::vector<Extended> all;
    for (Metal metal : allMetals) {
        for (const RateEntry& entry : rateTable(metal).entries()) all.push_back(entry.rate);
    }
    return all;
}();

// The rates as the C library's printf takes them: the same value where long
// double is the x87 type, a near one elsewhere (the reference is a timing).
const std::vector<long double> libraryRates = [] {
    std::vector<long double> all;
    for (Extended rate : rates) {
#if COATWISE_X87_AVAILABLE
        all.push_back(x87::load(rate));
#else
        const int exponent = (rate.signAndExponent() & 0x7FFF) - 16383 - 63;
        all.push_back(std::ldexp(static_cast<long double>(rate.significand()), exponent));
#endif
    }
    return all;
}();

// Items per iteration, kept as a counter so that every aggregate carries it.
void countItems(benchmark::State& state, std::size_t items) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items));
    state.counters["items"] = static_cast<double>(items);
}

void ParseNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(parseNumber(text, pointFormat));
    }
    countItems(state, texts.size());
}

void StrtoldL(benchmark::State& state) {
    locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(strtold_l(text.c_str(), nullptr, c));
    }
    freelocale(c);
    countItems(state, texts.size());
}

void FormatNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (Extended rate : rates) benchmark::DoNotOptimize(formatNumber(rate, pointFormat));
    }
    countItems(state, rates.size());
}

void Snprintf15Lg(benchmark::State& state) {
    char buffer[64];
    for (auto _ : state) {
        for (long double rate : libraryRates) {
            snprintf(buffer, sizeof buffer, "%.15Lg", rate);
            benchmark::DoNotOptimize(std::string(buffer));
        }
    }
    countItems(state, rates.size());
}

void LookupWorstCase(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(lookupRate(Metal::Zinc, "10", "100", pointFormat));
    countItems(state, 1);
}

#if COATWISE_BENCH_SOFTWARE_PATH
void SoftwareParseNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(software_path::parseNumber(text, '.', ','));
    }
    countItems(state, texts.size());
}

void SoftwareFormatNumber(benchmark::State& state) {
    std::vector<software_path::Bits> bits;
    for (Extended rate : rates) bits.push_back({rate.signAndExponent(), rate.significand()});
    for (auto _ : state) {
        for (const software_path::Bits& rate : bits)
            benchmark::DoNotOptimize(software_path::formatNumber(rate, '.'));
    }
    countItems(state, rates.size());
}

void SoftwareLookupWorstCase(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            software_path::lookupRate(static_cast<int>(Metal::Zinc), "10", "100", '.', ','));
    }
    countItems(state, 1);
}
#endif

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
        for (const auto& table : coatwise::test::tradeTables()) {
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
    countItems(state, listPairs().size());
}

// The fastest of the repetitions is the least disturbed by the machine's
// other work, and the ratios are taken from it.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(ParseNumber)->ComputeStatistics("min", fastest);
BENCHMARK(StrtoldL)->ComputeStatistics("min", fastest);
BENCHMARK(FormatNumber)->ComputeStatistics("min", fastest);
BENCHMARK(Snprintf15Lg)->ComputeStatistics("min", fastest);
BENCHMARK(LookupWorstCase)->ComputeStatistics("min", fastest);
BENCHMARK(LookupAllListPairs)->ComputeStatistics("min", fastest);
#if COATWISE_BENCH_SOFTWARE_PATH
BENCHMARK(SoftwareParseNumber)->ComputeStatistics("min", fastest);
BENCHMARK(SoftwareFormatNumber)->ComputeStatistics("min", fastest);
BENCHMARK(SoftwareLookupWorstCase)->ComputeStatistics("min", fastest);
#endif

// Keeps the CPU time per item of each benchmark for the ratios: the fastest
// repetition where the run is repeated (--benchmark_repetitions=20 with
// --benchmark_enable_random_interleaving=true on a busy machine), else the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerItem;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool fastestRun =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.run_type == Run::RT_Aggregate && !fastestRun) continue;
            if (!fastestRun && fromFastest_.count(name)) continue;
            if (fastestRun) fromFastest_.insert(name);
            const double items = run.counters.count("items") ? run.counters.at("items").value : 1;
            nsPerItem[name] = run.GetAdjustedCPUTime() / items;  // the benchmarks report ns
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> fromFastest_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nsPerItem;
    const std::string path(extendedArithmetic);
    if (t.count("ParseNumber") && t.count("StrtoldL")) {
        printf("parseNumber (%s):  %.1f ns per text, strtold_l %.1f ns: %.2fx faster\n",
               path.c_str(), t["ParseNumber"], t["StrtoldL"], t["StrtoldL"] / t["ParseNumber"]);
    }
    if (t.count("FormatNumber") && t.count("Snprintf15Lg")) {
        printf("formatNumber (%s): %.1f ns per rate, snprintf %%.15Lg %.1f ns: %.2fx faster\n",
               path.c_str(), t["FormatNumber"], t["Snprintf15Lg"],
               t["Snprintf15Lg"] / t["FormatNumber"]);
    }
    if (t.count("SoftwareParseNumber") && t.count("StrtoldL")) {
        printf("parseNumber (software):  %.1f ns per text, strtold_l %.1f ns: %.2fx faster\n",
               t["SoftwareParseNumber"], t["StrtoldL"], t["StrtoldL"] / t["SoftwareParseNumber"]);
    }
    if (t.count("SoftwareFormatNumber") && t.count("Snprintf15Lg")) {
        printf(
            "formatNumber (software): %.1f ns per rate, snprintf %%.15Lg %.1f ns: %.2fx faster\n",
            t["SoftwareFormatNumber"], t["Snprintf15Lg"],
            t["Snprintf15Lg"] / t["SoftwareFormatNumber"]);
    }
    if (t.count("SoftwareLookupWorstCase")) {
        printf("lookupRate (software): zinc's last entry %.1f ns\n", t["SoftwareLookupWorstCase"]);
    }
    if (t.count("LookupWorstCase") && t.count("LookupAllListPairs")) {
        printf(
            "lookupRate (%s):   zinc's last entry %.1f ns, a list pair on average %.1f ns (%zu "
            "pairs)\n",
            path.c_str(), t["LookupWorstCase"], t["LookupAllListPairs"], listPairs().size());
    }
    benchmark::Shutdown();
}
