#include "rates/rate_lookup.h"

namespace coatwise {
namespace {

// The scan of a table for the pair, with the comparison the caller picked.
// Whole entries only: a Dk that happens to equal some efficiency or rate must
// not pick up the value that follows it in the table. The tables are built row
// by row, every entry of a row holding the row's Dk, so one comparison tells
// whether a row can hold the pair. Where the table holds the pair twice, the
// later entry's rate stands.
template <class Equal>
std::optional<Extended> scan(const RateTable& table, Extended density, Extended efficiency,
                             Equal equal) {
    const std::size_t perRow = table.entriesPerRow();
    const RateEntry* const end = table.entries().data() + table.entries().size();
    std::optional<Extended> rate;
    for (const RateEntry* row = table.entries().data(); row != end; row += perRow) {
        if (!equal(row->currentDensity, density)) continue;
        for (const RateEntry* entry = row; entry != row + perRow; ++entry) {
            if (equal(entry->efficiency, efficiency)) rate = entry->rate;
        }
    }
    return rate;
}

}  // namespace

std::optional<Extended> lookupRate(Metal metal, std::string_view densityText,
                                   std::string_view efficiencyText, const NumberFormat& format) {
    const Extended density = parseNumber(densityText, format);
    const Extended efficiency = parseNumber(efficiencyText, format);
    const RateTable& table = rateTable(metal);

    // Every table value is a canonical normal number or zero (rate_table.cpp
    // refuses any other as it builds the tables), and a normal number equals
    // exactly the canonical values with its bits. For the texts users type,
    // then, equal bits are equal values, and the scan needs no arithmetic
    // comparison; operator== would test every entry for normal first, which
    // costs the scan half again. Zeros, subnormals and the rest compare by
    // value.
    if (density.isNormal() && efficiency.isNormal()) {
        return scan(table, density, efficiency, [](Extended entry, Extended wanted) {
            return entry.significand() == wanted.significand() &&
                   entry.signAndExponent() == wanted.signAndExponent();
        });
    }
    return scan(table, density, efficiency,
                [](Extended entry, Extended wanted) { return entry == wanted; });
}

}  // namespace coatwise
