#include "rates/rate_lookup.h"

namespace coatwise {

std::optional<long double> lookupRate(Metal metal, std::string_view densityText,
                                      std::string_view efficiencyText, const NumberFormat& format) {
    const long double density = parseNumber(densityText, format);
    const long double efficiency = parseNumber(efficiencyText, format);

    // Whole entries only: a Dk that happens to equal some efficiency or rate
    // must not pick up the value that follows it in the table.
    std::optional<long double> rate;
    for (const RateEntry& entry : rateTable(metal).entries()) {
        if (entry.currentDensity == density && entry.efficiency == efficiency) rate = entry.rate;
    }
    return rate;
}

}  // namespace coatwise
