#pragma once
// From the two texts of a metal's selectors to the rate its table holds for
// them: both texts become numbers, the pair must match one whole entry (its
// Dk and its efficiency, exactly), and that entry's rate is the answer. There
// is no interpolation: a pair the table does not hold has no rate.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "rates/number_text.h"
#include "rates/rate_table.h"

namespace coatwise {

// The rate for the pair, or no entry. Converts the density text first, then
// the efficiency text; throws what parseNumber throws.
std::optional<Extended> lookupRate(Metal metal, std::string_view densityText,
                                   std::string_view efficiencyText, const NumberFormat& format);

// What the lookup shows in a result field when the table holds no entry for
// the pair: a rate left standing beside a pair it does not belong to would be
// read as that pair's rate.
inline constexpr std::string_view noEntryText = "\u2014";

// The controls of one metal as far as the lookup needs them.
template <class Group>
concept MetalGroupControls = requires(const Group& group, Group& writable, std::string text) {
    { group.densityText() } -> std::convertible_to<std::string>;
    { group.efficiencyText() } -> std::convertible_to<std::string>;
    writable.setResultText(text);
};

// Reads the group's selectors, looks the pair up and writes the result field.
// After a conversion error the field keeps its text and the error goes on to
// the caller.
template <MetalGroupControls Group>
void showRate(Metal metal, Group& group, const NumberFormat& format = currentNumberFormat()) {
    const std::optional<Extended> rate =
        lookupRate(metal, group.densityText(), group.efficiencyText(), format);
    group.setResultText(rate ? formatNumber(*rate, format) : std::string(noEntryText));
}

}  // namespace coatwise
