// ISA-L's kernels are assembly, which on Windows must give back xmm6-xmm15
// and the non-volatile general registers whole. One version of its deflate
// encoder kept them in overlapping slots: every xmm register but the last
// came back with its upper half taken from the next one, and the window
// failed later, in code that had kept a text's address there across a
// write. The packages are deflated, inflated and checksummed here under the
// register check.

#include <gtest/gtest.h>

#include <isa-l/crc.h>

#include <random>
#include <string>
#include <vector>

#include "support/callee_saved_registers_windows.hpp"
#include "workbook/package/deflated_part.hpp"
#include "workbook/package/raw_inflater.hpp"

namespace brelvo::test {
namespace {

// Table-like XML with repeats and numbers that do not repeat: the encoder
// goes through its match finder and its Huffman tables both.
std::string sheet_like_text() {
    std::string s;
    std::mt19937 rng(7);
    for (int r = 0; r < 20000; ++r)
        s += "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>" + std::to_string(rng() % 5000) + "</v></c></row>";
    return s;
}

std::string deflate_whole(const std::string& text) {
    DeflatedPart part;
    part.append(text.data(), text.size());
    part.finish();
    std::string out;
    std::vector<char> buf(1 << 16);
    while (const std::size_t n = part.read_compressed(buf.data(), buf.size())) out.append(buf.data(), n);
    return out;
}

// Two functions that break the rule, as the faulty encoder did: one keeps
// only the lower half of xmm9, the other loses rsi.
extern "C" void brelvo_test_keeps_half_of_xmm9(void*);
extern "C" void brelvo_test_loses_rsi(void*);
asm(R"(
    .text
    .globl brelvo_test_keeps_half_of_xmm9
brelvo_test_keeps_half_of_xmm9:
    movq %xmm9, %rax
    movq %rax, %xmm9
    retq
    .globl brelvo_test_loses_rsi
brelvo_test_loses_rsi:
    xorl %esi, %esi
    retq
)");

TEST(CalleeSavedRegisters, TheCheckSeesARegisterThatIsNotGivenBackWhole) {
    auto leaves_all = [] {};
    EXPECT_EQ(changed_registers(call_checking_registers(leaves_all)), "none");
    EXPECT_EQ(changed_registers(brelvo_call_checking_registers(brelvo_test_keeps_half_of_xmm9, nullptr)), "xmm9");
    EXPECT_EQ(changed_registers(brelvo_call_checking_registers(brelvo_test_loses_rsi, nullptr)), "rsi");
}

TEST(CalleeSavedRegisters, DeflatingInflatingAndChecksummingGiveEveryRegisterBack) {
    const std::string text = sheet_like_text();
    std::string compressed;
    auto deflate = [&] { compressed = deflate_whole(text); };
    EXPECT_EQ(changed_registers(call_checking_registers(deflate)), "none");

    std::string back;
    auto inflate = [&] {
        RawInflater inflater;
        inflater.feed(compressed.data(), compressed.size());
        std::vector<char> buf(1 << 16);
        while (const std::size_t n = inflater.inflate(buf.data(), buf.size())) back.append(buf.data(), n);
    };
    EXPECT_EQ(changed_registers(call_checking_registers(inflate)), "none");
    EXPECT_EQ(back, text);

    std::uint32_t crc = 0;
    auto checksum = [&] { crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(text.data()), text.size()); };
    EXPECT_EQ(changed_registers(call_checking_registers(checksum)), "none");
    EXPECT_NE(crc, 0u);
}

}  // namespace
}  // namespace brelvo::test
