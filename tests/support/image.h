// Screenshots as plain pixels, and PNG files of them for a person to look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace coatwise::test {

// 0xRRGGBB pixels, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    std::size_t distinct_colours() const;
    std::uint32_t most_common_colour() const;
    // Share of pixels that differ from `background`, 0..1.
    double fraction_not(std::uint32_t background) const;
    // Throws std::runtime_error when the file cannot be written.
    void write_png(const std::string& path) const;
};

}  // namespace coatwise::test
