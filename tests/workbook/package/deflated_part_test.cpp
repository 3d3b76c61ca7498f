// The in-memory deflated part: what zlib inflates from it is what went in,
// whatever the pieces it came in, with the size and CRC zlib computes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "drivers/inflate_input.hpp"
#include "workbook/package/deflated_part.hpp"

namespace brelvo {
namespace {

// zlib's reading of `compressed`, which must be one whole stream and nothing
// after it; output past `size` bytes shows as a longer result.
std::string zlib_raw_inflate(const std::string& compressed, std::size_t size) {
    const fuzz::Inflated back = fuzz::zlib_inflate(compressed.data(), compressed.size(), size);
    EXPECT_TRUE(back.complete);
    EXPECT_EQ(back.unused_input, 0u) << "the stream ends where the compressed bytes do";
    return back.bytes;
}

std::string read_all_compressed(DeflatedPart& part, std::size_t piece) {
    std::string out;
    std::vector<char> buf(piece);
    while (const std::size_t n = part.read_compressed(buf.data(), buf.size())) out.append(buf.data(), n);
    return out;
}

// Table-like XML, then bytes that do not compress at all: once deflated,
// the first chunk and three of the larger ones after it.
std::string sample_part() {
    std::string s;
    std::mt19937 rng(11);
    for (int r = 0; r < 60000; ++r) {
        s += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>COD-" +
             std::to_string(rng() % 100000) + "</t></is></c><c r=\"B" + std::to_string(r) + "\"><v>" +
             std::to_string(rng()) + "</v></c></row>";
    }
    for (int i = 0; i < 9500000; ++i) s.push_back(static_cast<char>(rng()));
    return s;
}

TEST(DeflatedPart, InflatesBackToWhatWasAppendedWhateverThePieces) {
    const std::string data = sample_part();
    ASSERT_GT(data.size(), 4u << 20);
    for (const std::size_t in_piece : {std::size_t{1000}, std::size_t{262144}, data.size()}) {
        SCOPED_TRACE("appended in pieces of " + std::to_string(in_piece));
        DeflatedPart part;
        // One buffer reused for every piece, as the writer does: the encoder
        // must not rely on earlier input staying in place.
        std::string buffer;
        for (std::size_t at = 0; at < data.size(); at += in_piece) {
            buffer.assign(data, at, in_piece);
            part.append(buffer.data(), buffer.size());
            std::fill(buffer.begin(), buffer.end(), '\0');
        }
        part.finish();
        EXPECT_EQ(part.size(), data.size());
        EXPECT_EQ(part.crc32(), crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
        const std::string compressed = read_all_compressed(part, 4093);
        EXPECT_EQ(compressed.size(), part.compressed_size());
        EXPECT_GT(compressed.size(), std::size_t{9} << 20);
        EXPECT_TRUE(zlib_raw_inflate(compressed, data.size()) == data);
        part.rewind_compressed();
        EXPECT_TRUE(read_all_compressed(part, 1 << 20) == compressed) << "read again after a rewind";
    }
}

TEST(DeflatedPart, EmptyAndTinyParts) {
    for (const std::string& data : {std::string(), std::string("<"), std::string(70000, 'a')}) {
        DeflatedPart part;
        if (!data.empty()) part.append(data.data(), data.size());
        part.finish();
        EXPECT_EQ(part.size(), data.size());
        EXPECT_EQ(part.crc32(), crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
        const std::string compressed = read_all_compressed(part, 7);
        EXPECT_GT(compressed.size(), 0u) << "even an empty part is a deflate stream";
        EXPECT_TRUE(zlib_raw_inflate(compressed, data.size()) == data) << data.size() << " bytes";
    }
}

}  // namespace
}  // namespace brelvo
