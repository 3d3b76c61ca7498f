// The end of character data as the fast paths find it, 16 bytes at a time:
// the first '<' wherever it falls in or across those blocks, and whether a
// byte that needs decoding comes before it (never one after it).

#include <gtest/gtest.h>

#include <string>

#include "workbook/xml/xml_scan.hpp"

namespace brelvo {
namespace {

TEST(XmlScan, TextEndAndDecodingAtEveryPosition) {
    for (std::size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 70}) {
        for (std::size_t lt = 0; lt <= length; ++lt) {
            for (char special : {'&', '\r'}) {
                // The special byte before the '<', after it, or absent.
                for (std::size_t at = 0; at <= length + 1; ++at) {
                    std::string text(length, 'a');
                    if (lt < length) text[lt] = '<';
                    if (at < length && at != lt) text[at] = special;
                    const char* p = text.data();
                    bool decode = false;
                    const char* found = xml_scan::find_text_end(p, p + text.size(), decode);
                    SCOPED_TRACE(testing::Message() << "length " << length << " '<' at " << lt << " special at " << at);
                    if (lt < length) {
                        ASSERT_EQ(found, p + lt);
                    } else {
                        ASSERT_EQ(found, nullptr);
                    }
                    const std::string_view before(p, found == nullptr ? text.size() : lt);
                    ASSERT_EQ(decode, xml_scan::needs_decoding(before));
                }
            }
        }
    }
}

}  // namespace
}  // namespace brelvo
