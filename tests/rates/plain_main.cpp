/*
 * Exits with 0 when zinc at 1 and 70 gives 12.
 */
#include "rates/rate_lookup.h"

int main() {
    const auto rate = coatwise::lookupRate(coatwise::Metal::Zinc, "1", "70", {'.', ','});
    return rate && coatwise::formatNumber(*rate, {'.', ','}) == "12" ? 0 : 1;
}
