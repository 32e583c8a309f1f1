#pragma once
// The eight built-in rate tables: for each coating metal, entries of
// (cathode current density Dk in A/dm², cathode current efficiency in %,
// deposition rate in µm/h). The values are x87 80-bit extended numbers, each
// the nearest one to the decimal the trade tables print.

#include <array>
#include <cstddef>
#include <span>

#include "rates/extended.h"

namespace coatwise {

// In the order of the window's groups.
enum class Metal { Zinc, Cadmium, Copper, Nickel, Iron, Tin, Chromium, Silver };

// Every metal, in order. Its size is the number of metals: each table of
// something per metal, here and in the window, takes its size from it.
inline constexpr std::array allMetals{Metal::Zinc,   Metal::Cadmium, Metal::Copper,
                                      Metal::Nickel, Metal::Iron,    Metal::Tin,
                                      Metal::Chromium, Metal::Silver};
inline constexpr std::size_t metalCount = allMetals.size();

consteval bool listsEveryMetalInOrder() {
    for (std::size_t m = 0; m < metalCount; ++m)
        if (static_cast<std::size_t>(allMetals[m]) != m) return false;
    return true;
}
static_assert(listsEveryMetalInOrder(),
              "allMetals lists the metals of Metal, each once, in their order");

struct RateEntry {
    Extended currentDensity;  // A/dm²
    Extended efficiency;      // %
    Extended rate;            // µm/h
};
static_assert(sizeof(RateEntry) == 3 * sizeof(Extended),
              "entries must lie flat, three values each");

// A metal's table: rows of equal Dk, each of the same number of entries, all
// held as one flat run of values (row by row, entry by entry, Dk–efficiency–rate).
class RateTable {
public:
    constexpr RateTable(std::span<const RateEntry> entries, int rowCount)
        : entries_(entries), rowCount_(rowCount),
          entriesPerRow_(static_cast<int>(entries.size()) / rowCount) {}

    constexpr int rowCount() const { return rowCount_; }
    constexpr int entriesPerRow() const { return entriesPerRow_; }
    constexpr int valuesPerRow() const { return 3 * entriesPerRow(); }
    constexpr int valueCount() const { return rowCount_ * valuesPerRow(); }

    // Flat position 1 … valueCount(); no other position exists.
    Extended value(int position) const;

    constexpr std::span<const RateEntry> entries() const { return entries_; }

private:
    std::span<const RateEntry> entries_;
    int rowCount_;
    int entriesPerRow_;  // kept: the lookup reads it on every call
};

const RateTable& rateTable(Metal metal);

}  // namespace coatwise
