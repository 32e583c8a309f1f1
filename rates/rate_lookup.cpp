#include "rates/rate_lookup.h"

namespace coatwise {

std::optional<Extended> lookupRate(Metal metal, std::string_view densityText,
                                   std::string_view efficiencyText, const NumberFormat& format) {
    const Extended density = parseNumber(densityText, format);
    const Extended efficiency = parseNumber(efficiencyText, format);

    // Whole entries only: a Dk that happens to equal some efficiency or rate
    // must not pick up the value that follows it in the table. The tables are
    // built row by row, every entry of a row holding the row's Dk, so one
    // comparison tells whether a row can hold the pair.
    const RateTable& table = rateTable(metal);
    const auto perRow = static_cast<std::size_t>(table.entriesPerRow());
    std::optional<Extended> rate;
    for (std::size_t first = 0; first < table.entries().size(); first += perRow) {
        const std::span<const RateEntry> row = table.entries().subspan(first, perRow);
        if (row.front().currentDensity != density) continue;
        for (const RateEntry& entry : row) {
            if (entry.efficiency == efficiency) rate = entry.rate;
        }
    }
    return rate;
}

}  // namespace coatwise
