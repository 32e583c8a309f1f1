// Any two texts for any metal: a rate of the metal's table, no entry, or one of
// the conversion's two errors.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rates/rate_lookup.h"

using namespace coatwise;

// The first byte picks the metal, the low bit of the second the number format, and the rest splits
// at the first '|' into density and efficiency, which is empty without a '|'. A rate that equals
// no entry of that metal's table aborts. No rate and the two conversion errors pass; another
// exception would escape and end the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Metal metal = allMetals[data[0] % allMetals.size()];
    const NumberFormat format = data[1] & 1 ? NumberFormat{',', '\xA0'} : NumberFormat{'.', ','};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t split = bytes.find('|');
    const std::string_view density = bytes.substr(0, split);
    const std::string_view efficiency =
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    try {
        const auto rate = lookupRate(metal, density, efficiency, format);
        if (rate) {
            bool inTable = false;
            for (const RateEntry& entry : rateTable(metal).entries())
                inTable |= entry.rate == *rate;
            if (!inTable) std::abort();
        }
    } catch (const EConvertError&) {
    } catch (const EOverflow&) {
    }
    return 0;
}
