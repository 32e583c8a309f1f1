/*
 * Measures the colours of a screenshot and writes it as a PNG. The measures walk the pixel vector,
 * while the writer goes by width and height, so the vector must hold width times height entries.
 * Writing lays the rows out as bytes, compresses them as one stream and wraps that in checksummed
 * chunks; errors it detects are thrown through fail().
 */
#include "image.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "session_detail.h"

namespace coatwise::test {

using namespace detail;

std::size_t Image::distinct_colours() const {
    return std::unordered_set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

std::uint32_t Image::most_common_colour() const {
    std::unordered_map<std::uint32_t, std::size_t> counts;
    std::uint32_t best = 0;
    std::size_t best_count = 0;
    // The lead changes only when a count passes the best so far, so in a tie the colour that got
    // there first wins: A B B A gives B. No pixels gives 0.
    for (std::uint32_t p : pixels)
        if (++counts[p] > best_count) {
            best_count = counts[p];
            best = p;
        }
    return best;
}

double Image::fraction_not(std::uint32_t background) const {
    // Without this an empty image would divide zero by zero.
    if (pixels.empty()) return 0.0;
    const auto n = std::count_if(pixels.begin(), pixels.end(),
                                 [&](std::uint32_t p) { return p != background; });
    return double(n) / double(pixels.size());
}

void Image::write_png(const std::string& path) const {
    auto be32 = [](std::string& s, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xff));
    };
    // The length field counts the data alone, while the checksum covers type and data.
    auto chunk = [&](std::string& file, const char* type, const std::string& data) {
        be32(file, std::uint32_t(data.size()));
        std::string body(type, 4);
        body += data;
        file += body;
        be32(file, std::uint32_t(
                       crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };

    std::string raw;
    // One filter byte per row and three bytes per pixel: 2 by 2 pixels take 14 bytes.
    raw.reserve(std::size_t(height) * (std::size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = at(x, y);
            raw.push_back(char((p >> 16) & 0xff));
            raw.push_back(char((p >> 8) & 0xff));
            raw.push_back(char(p & 0xff));
        }
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        fail("cannot compress " + path);
    // compressBound() gave the worst case; compress2() has since stored the real length, so the
    // unused tail is cut off.
    packed.resize(packed_size);

    std::string header;
    be32(header, std::uint32_t(width));
    be32(header, std::uint32_t(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace

    std::string file("\x89PNG\r\n\x1a\n", 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), std::streamsize(file.size()));
    if (!out) fail("cannot write " + path);
}

}  // namespace coatwise::test
