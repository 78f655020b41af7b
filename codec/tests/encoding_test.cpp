#include "codec/encoding.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "test_support/case_name.h"

namespace vezel4::codec {
namespace {

using namespace std::string_literals;

struct NibbleCase {
  const char* name;
  std::string text;
  std::string nibble;
};

class NibbleText : public testing::TestWithParam<NibbleCase> {};

TEST_P(NibbleText, EncodesAndDecodesBothWays) {
  const auto& c = GetParam();
  EXPECT_EQ(nibbleEncode(c.text), c.nibble);
  EXPECT_EQ(nibbleDecode(c.nibble), c.text);
  EXPECT_EQ(OVCFStringEncode(c.text), c.nibble);
  EXPECT_EQ(OVCFStringDecode(c.nibble), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NibbleText,
    testing::Values(NibbleCase{"empty", "", ""}, NibbleCase{"digits", "1234", "31323334"},
                    NibbleCase{"twoByteLetter", "\xC3\xA9", "<3:9"},  // é
                    NibbleCase{"delAndQuestionMark", "\x7F?", "7?3?"},
                    NibbleCase{"threeByteLetter", "\xE3\x81\x82", ">38182"}),  // あ
    vezel4::testing_support::CaseName{});

TEST(NibbleText, DecodingTakesTheByteModulo256) {
  EXPECT_EQ(nibbleDecode("(0"), "\x80");  // ('(' - 0x30) * 16 = -128
  EXPECT_EQ(nibbleDecode("80"), "\x80");
  EXPECT_EQ(nibbleDecode("A0"), "\x10");  // 17 * 16 = 272 -> 16
}

TEST(NibbleText, PanelDecoderPairsALoneLastCharacterWithNul) {
  // The lone character still produces a byte here, whereas OVCStringDecode drops it for the same
  // input.
  EXPECT_EQ(nibbleDecode("313"), "1"s + nibblePair('3', '\0'));
}

TEST(HexText, EncodesEachCharacterAsLowercaseHex) {
  EXPECT_EQ(hexEncode("31:?"), "33313a3f");
  EXPECT_EQ(hexDecode("33313a3f"), "31:?");
  EXPECT_EQ(hexDecode("33313A3F"), "31:?");
}

struct HexPairCase {
  const char* name;
  char high;
  char low;
  unsigned char byte;
};

class HexPairReading : public testing::TestWithParam<HexPairCase> {};

TEST_P(HexPairReading, ReadsLikeABase16Conversion) {
  const auto& c = GetParam();
  // The cast makes values such as 0xFF compare equal where char is signed.
  EXPECT_EQ(static_cast<unsigned char>(hexPair(c.high, c.low)), c.byte) << c.high << c.low;
}

INSTANTIATE_TEST_SUITE_P(Cases, HexPairReading,
                         testing::Values(HexPairCase{"digitAndLetter", '3', 'f', 0x3F},
                                         HexPairCase{"zeros", '0', '0', 0x00},
                                         HexPairCase{"highest", 'f', 'f', 0xFF},
                                         HexPairCase{"leadingBlank", ' ', '7', 0x07},
                                         HexPairCase{"leadingTab", '\t', 'a', 0x0A},
                                         HexPairCase{"leadingPlus", '+', 'c', 0x0C},
                                         HexPairCase{"minusOne", '-', '1', 0xFF},
                                         HexPairCase{"badLowDigitEndsTheNumber", '5', 'z', 0x05},
                                         HexPairCase{"badHighDigit", 'z', '5', 0x00},
                                         HexPairCase{"hexPrefixAlone", '0', 'x', 0x00},
                                         HexPairCase{"twoSigns", '-', '-', 0x00},
                                         HexPairCase{"nulLowDigit", 'a', '\0', 0x0A}),
                         vezel4::testing_support::CaseName{});

TEST(PanelDecoder, RefusesWhatIsNotAnEncodedText) {
  EXPECT_EQ(OVCFStringDecode("3\xC3"), std::nullopt);                 // not ASCII
  EXPECT_EQ(OVCFStringDecode(std::string(1024, '3')), std::nullopt);  // too long
  EXPECT_EQ(OVCFStringDecode("<3"), std::nullopt);                    // lone lead byte C3
  EXPECT_EQ(OVCFStringDecode("=;;?;?"), std::nullopt);                // ED BF BF: a surrogate
  EXPECT_EQ(OVCFStringDecode(std::string(1022, '3')), std::string(511, '3'));
}

TEST(PanelEncoder, RefusesMoreThan1023BytesOfText) {
  EXPECT_EQ(OVCFStringEncode(std::string(1023, 'a'))->size(), 2046U);
  EXPECT_EQ(OVCFStringEncode(std::string(1024, 'a')), std::nullopt);
  EXPECT_EQ(OVCFStringEncode("\xFF"), std::nullopt);
}

std::string filterDecode(std::string_view in, std::size_t capacity = 1024) {
  // The '#' filler makes a forgotten terminator visible. The capacity must be at least 1, since
  // out[n] is read even for an empty result.
  std::string out(capacity, '#');
  const std::size_t n = OVCStringDecode(in, out);
  EXPECT_EQ(out[n], '\0') << "the output must be terminated";
  return out.substr(0, n);
}

TEST(FilterNibbleDecoder, DecodesPairsUpToTheTerminator) {
  EXPECT_EQ(filterDecode("31323334"), "1234");
  EXPECT_EQ(filterDecode(""), "");
  EXPECT_EQ(filterDecode("31\0"
                         "3233"s),
            "1");                       // a NUL that begins a pair ends the text
  EXPECT_EQ(filterDecode("313"), "1");  // a lone last character yields nothing
  EXPECT_EQ(filterDecode("00313"),
            "\0"
            "1"s);  // a decoded NUL byte is still counted
}

TEST(FilterNibbleDecoder, StoresNoMoreThanTheBufferHolds) {
  const std::string encoded = nibbleEncode(std::string(2000, 'x'));
  // One place is kept for the terminator, so 1024 bytes hold 1023 characters and 4 hold three.
  EXPECT_EQ(filterDecode(encoded), std::string(1023, 'x'));
  EXPECT_EQ(filterDecode(encoded, 4), "xxx");
  std::array<char, 0> none{};
  EXPECT_EQ(OVCStringDecode("3132", none), 0U);
  char out[4] = {'#', '#', '#', '#'};
  // A default string_view has a null data pointer and leaves the buffer untouched, unlike the
  // empty text above, which still gets its terminator.
  EXPECT_EQ(OVCStringDecode(std::string_view{}, out), 0U);
  EXPECT_EQ(out[0], '#') << "an absent input writes nothing";
}

TEST(FilterHexDecoder, DecodesTheGivenLengthAndRoundsUp) {
  std::string out(16, '#');
  EXPECT_EQ(OVCStringDecodeASCII("33313a", out, 6), 3U);
  EXPECT_EQ(out.substr(0, 4), "31:\0"s);
  // The last pair still reads the character right after the given length, as the device's
  // decoder does on a NUL-terminated text.
  EXPECT_EQ(OVCStringDecodeASCII("33313a", out, 5), 3U);
  EXPECT_EQ(out.substr(0, 3), "31:");
  EXPECT_EQ(OVCStringDecodeASCII("333", out, 3), 2U);
  EXPECT_EQ(out.substr(0, 3), "3\x03\0"s);
}

TEST(FilterHexDecoder, A00PairEndsTheNibbleTextEarly) {
  std::string hex(16, '#');
  // The ten digits decode to '3', '1', NUL, '3', '2'. All five count here, but the nibble step
  // sees only "31" before the NUL.
  const std::size_t n = OVCStringDecodeASCII("3331003332", hex, 10);
  ASSERT_EQ(n, 5U);
  EXPECT_EQ(filterDecode(hex.c_str()), "1");
}

TEST(FilterHexDecoder, StoresNoMoreThanTheBufferHolds) {
  const std::string hex(5000, '3');
  std::string out(1024, '#');
  // 5000 digits would give 2500 bytes; the last place of the buffer is kept for the NUL.
  EXPECT_EQ(OVCStringDecodeASCII(hex, out, hex.size()), 1023U);
  EXPECT_EQ(out[1023], '\0');
}

}  // namespace
}  // namespace vezel4::codec
