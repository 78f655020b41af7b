#include "codec/cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "codec/encoding.h"
#include "codec/utf8.h"
#include "test_support/case_name.h"

namespace vezel4::codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes fromHex(std::string_view hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// The text must not give more bytes than a DesKey holds, since std::copy does not check its
// destination; 16 digits fill the key.
DesKey keyFromHex(std::string_view hex) {
  DesKey key{};
  const Bytes bytes = fromHex(hex);
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

constexpr NibbleOrder kPlainOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// A table whose id 1 sub-id 0 is `key`, whose fallback is another key, in plain nibble order.
KeyTable tableWith(const DesKey& key, const NibbleOrder& order = kPlainOrder) {
  // The fallback differs from the key under test, so a lookup that missed id 1, sub-id 0 would
  // yield other cipher bytes and fail the comparison.
  return KeyTable({{1, 0, key}}, keyFromHex("FEDCBA9876543210"), order);
}

// One block through the single steps, as the FIPS numbering reads it.
Bytes desBlock(const DesKey& key, Bytes block, DesDirection direction,
               const NibbleOrder& order = kPlainOrder) {
  const DesKeySchedule schedule = MakeKey(KeyDecode(key, order), direction);
  DesMain(schedule, std::span<std::uint8_t, kDesBlockBytes>(block.data(), kDesBlockBytes));
  return block;
}

// ---- The DES block and its key --------------------------------------------------------------------

struct KnownAnswer {
  const char* what;
  const char* key;
  const char* plain;
  const char* cipher;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a failing
// parameter instead of dumping the raw bytes of the struct.
void PrintTo(const KnownAnswer& c, std::ostream* os) { *os << c.key << " " << c.plain; }

class FipsKnownAnswers : public testing::TestWithParam<KnownAnswer> {};

TEST_P(FipsKnownAnswers, ReproduceWithTheSlotsInPlainOrder) {
  const auto& c = GetParam();
  const DesKey key = keyFromHex(c.key);
  EXPECT_EQ(desBlock(key, fromHex(c.plain), DesDirection::encryption), fromHex(c.cipher));
  EXPECT_EQ(desBlock(key, fromHex(c.cipher), DesDirection::decryption), fromHex(c.plain));

  // The same through the buffer interface and a key table.
  Bytes buffer = fromHex(c.plain);
  EXPECT_EQ(DesEncryption(buffer, 8, DesPadding::none, 1, 0, tableWith(key)), 8U);
  EXPECT_EQ(buffer, fromHex(c.cipher));
  // Works on the ciphertext the encryption left in the buffer, so it has to follow that call.
  EXPECT_TRUE(DesDecryption(buffer, 8, DesPadding::none, 1, 0, tableWith(key)));
  EXPECT_EQ(buffer, fromHex(c.plain));
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, FipsKnownAnswers,
    testing::Values(
        KnownAnswer{"worked example", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        KnownAnswer{"worked example, parity bits flipped", "123556789ABDDEF0", "0123456789ABCDEF",
                    "85E813540F0AB405"},
        KnownAnswer{"zero cipher", "0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        KnownAnswer{"text block", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        KnownAnswer{"weak key", "0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
        KnownAnswer{"weak key, parity bits clear", "0000000000000000", "0000000000000000",
                    "8CA64DE9C1B123A7"},
        KnownAnswer{"all ones", "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"}),
    [](const auto& vector) { return vezel4::testing_support::caseName(vector.param.what); });

TEST(KeyDecode, PutsEachHalfOfEachKeyByteWhereTheOrderSays) {
  constexpr NibbleOrder order{13, 7, 8, 6, 1, 15, 5, 9, 4, 2, 12, 11, 10, 0, 14, 3};
  // The key's nibbles are 0, 1, ..., 15 in sequence, so slot order[j] receives j.
  const NibbleSlots slots = KeyDecode(keyFromHex("0123456789ABCDEF"), order);
  EXPECT_EQ(slots, (NibbleSlots{13, 4, 9, 15, 8, 6, 3, 1, 2, 7, 12, 11, 10, 0, 14, 5}));
  EXPECT_EQ(KeyDecode(keyFromHex("0123456789ABCDEF"), kPlainOrder),
            (NibbleSlots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

  // The table's order reaches the cipher: the slots above, read in slot order, are the DES key.
  Bytes buffer = fromHex("0123456789ABCDEF");
  ASSERT_EQ(DesEncryption(buffer, 8, DesPadding::none, 1, 0,
                          tableWith(keyFromHex("0123456789ABCDEF"), order)),
            8U);
  EXPECT_EQ(buffer, desBlock(keyFromHex("D49F863127CBA0E5"), fromHex("0123456789ABCDEF"),
                             DesDirection::encryption));
}

// ---- ECB over a buffer, with and without padding ----------------------------------------------------

class Ecb : public testing::Test {
 protected:
  // Must stay declared before the table, because members are initialized in declaration order and
  // the table is built from this key.
  const DesKey key = keyFromHex("133457799BBCDFF1");
  const KeyTable table = tableWith(key);

  // Bytes 0, 1, 2, ... as the data, then `room` bytes of 0xEE.
  static Bytes data(std::size_t length, std::size_t room) {
    Bytes bytes(length + room, 0xEE);
    // Gives 1, 8, 15 and so on, modulo 256. Neighbouring blocks therefore differ, and a block
    // written to the wrong place is noticed.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
  }

  Bytes encryptedBlock(const Bytes& bytes, std::size_t at) const {
    return desBlock(key,
                    Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                    DesDirection::encryption);
  }

  static Bytes slice(const Bytes& bytes, std::size_t at, std::size_t length) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + length)};
  }
};

struct PaddingCase {
  // The length counts the data without padding, while resultLength is what DesEncryption should
  // return. Without padding the two are equal even when a partial block stays unencrypted.
  std::size_t length;
  DesPadding padding;
  std::size_t resultLength;
};

void PrintTo(const PaddingCase& c, std::ostream* os) {
  *os << c.length << (c.padding == DesPadding::pkcs5 ? " bytes, padded" : " bytes, not padded");
}

// Ecb already derives from testing::Test, so only the parameter interface is added here;
// TestWithParam would bring in a second Test base.
class EcbPadding : public Ecb, public testing::WithParamInterface<PaddingCase> {};

TEST_P(EcbPadding, EncryptsWholeBlocksAndPadsTheRest) {
  const auto& c = GetParam();
  const Bytes original = data(c.length, 16);
  Bytes buffer = original;
  ASSERT_EQ(DesEncryption(buffer, c.length, c.padding, 1, 0, table), c.resultLength);

  // The expected result, block by block, from the plaintext with its padding.
  Bytes padded = original;
  if (c.padding == DesPadding::pkcs5) {
    const auto value = static_cast<std::uint8_t>(c.resultLength - c.length);
    std::fill(padded.begin() + static_cast<std::ptrdiff_t>(c.length),
              padded.begin() + static_cast<std::ptrdiff_t>(c.resultLength), value);
  }
  const std::size_t whole = c.padding == DesPadding::pkcs5 ? c.resultLength : c.length / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    EXPECT_EQ(slice(buffer, at, 8), encryptedBlock(padded, at)) << "block at " << at;
  }
  EXPECT_EQ(slice(buffer, whole, buffer.size() - whole),
            slice(original, whole, original.size() - whole))
      << "bytes after the result are left alone";

  if (whole > 0) {
    EXPECT_TRUE(DesDecryption(buffer, whole, DesPadding::none, 1, 0, table));
    EXPECT_EQ(slice(buffer, 0, whole), slice(padded, 0, whole))
        << "decryption restores the padded blocks";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EcbPadding,
    testing::Values(PaddingCase{0, DesPadding::pkcs5, 8},    // eight bytes of 8
                    PaddingCase{5, DesPadding::pkcs5, 8},    // three bytes of 3
                    PaddingCase{8, DesPadding::pkcs5, 16},   // a whole padding block
                    PaddingCase{15, DesPadding::pkcs5, 16},  // one byte of 1
                    PaddingCase{72, DesPadding::pkcs5, 80},  // a password block
                    PaddingCase{12, DesPadding::none, 12},   // last 4 unchanged
                    PaddingCase{16, DesPadding::none, 16},
                    PaddingCase{3, DesPadding::none, 3}),  // nothing encrypted
    vezel4::testing_support::PrintedName{});

TEST_F(Ecb, ZeroBytesWithPaddingGiveOneEncryptedBlockOfEights) {
  Bytes buffer(8, 0);
  ASSERT_EQ(DesEncryption(buffer, 0, DesPadding::pkcs5, 1, 0, table), 8U);
  EXPECT_EQ(buffer, desBlock(key, Bytes(8, 0x08), DesDirection::encryption));
}

TEST_F(Ecb, RefusesABufferWithoutRoomAndLeavesItAlone) {
  const Bytes original = data(72, 7);  // 79 bytes: one short of the padding block
  Bytes buffer = original;
  EXPECT_EQ(DesEncryption(buffer, 72, DesPadding::pkcs5, 1, 0, table), std::nullopt);
  EXPECT_EQ(DesEncryption(buffer, 80, DesPadding::none, 1, 0, table),
            std::nullopt);  // longer than the buffer
  Bytes empty;
  EXPECT_EQ(DesEncryption(empty, 0, DesPadding::pkcs5, 1, 0, table), std::nullopt);
  EXPECT_EQ(buffer, original);
  EXPECT_EQ(DesEncryption(buffer, 72, DesPadding::none, 1, 0, table), 72U)
      << "no padding needs no room";

  Bytes shortBuffer = data(5, 2);  // 7 bytes: the first block does not fit
  const Bytes shortOriginal = shortBuffer;
  EXPECT_FALSE(DesDecryption(shortBuffer, 5, DesPadding::pkcs5, 1, 0, table));
  EXPECT_FALSE(DesDecryption(shortBuffer, 8, DesPadding::none, 1, 0, table));
  EXPECT_EQ(shortBuffer, shortOriginal);
}

TEST_F(Ecb, DecryptionAlwaysDecryptsTheFirstBlock) {
  Bytes buffer = data(8, 8);
  const Bytes original = buffer;
  ASSERT_EQ(DesEncryption(buffer, 8, DesPadding::none, 1, 0, table), 8U);
  // The length 3 is less than a block, yet all 8 bytes are restored. The comparison also covers
  // the 8 bytes of 0xEE behind them, which must not be decrypted.
  ASSERT_TRUE(DesDecryption(buffer, 3, DesPadding::none, 1, 0, table));
  EXPECT_EQ(buffer, original);
}

struct UnpaddingCase {
  // The last plaintext byte v places a NUL at 16 - v when it is 1 to 8: 3 gives index 13, and 1
  // overwrites the last byte itself. For 0, 9 and 0xFF the block stays as decrypted, and the call
  // still succeeds.
  std::uint8_t lastByte;
  std::ptrdiff_t nulAt;  // -1: no NUL written
};

void PrintTo(const UnpaddingCase& c, std::ostream* os) { *os << "last byte " << int{c.lastByte}; }

class EcbUnpadding : public Ecb, public testing::WithParamInterface<UnpaddingCase> {};

TEST_P(EcbUnpadding, WritesANulWhereTheLastByteSaysThePaddingBegins) {
  Bytes plain = data(16, 0);
  // Only this byte is set. For the value 3 the two bytes before it are 92 and 99, so the case also
  // shows that the other padding bytes are not compared.
  plain[15] = GetParam().lastByte;
  Bytes buffer = plain;
  // Encrypts without padding so that the chosen byte stays the last one of the plaintext; pkcs5
  // would append a block of its own.
  ASSERT_EQ(DesEncryption(buffer, 16, DesPadding::none, 1, 0, table), 16U);
  ASSERT_TRUE(DesDecryption(buffer, 16, DesPadding::pkcs5, 1, 0, table));
  if (GetParam().nulAt >= 0) plain[static_cast<std::size_t>(GetParam().nulAt)] = 0;
  EXPECT_EQ(buffer, plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, EcbUnpadding,
                         testing::Values(UnpaddingCase{1, 15}, UnpaddingCase{3, 13},
                                         UnpaddingCase{8, 8}, UnpaddingCase{0, -1},
                                         UnpaddingCase{9, -1}, UnpaddingCase{0xFF, -1}),
                         vezel4::testing_support::PrintedName{});

// ---- Password text ----------------------------------------------------------------------------------

// The 72 cipher bytes of a password text, through the filter's two decoders.
Bytes filterDecodePassword(std::string_view text) {
  std::array<char, 1024> nibbles{};
  // Undoes the hex layer first: 288 characters become 144 nibble characters, and the next step
  // turns those into 72 cipher bytes.
  OVCStringDecodeASCII(text, nibbles, text.size());
  std::array<char, 1024> cipher{};
  // The array is passed as a C string, so its length runs to the first NUL. Nibble characters lie
  // between 0x30 and 0x3F, so none of them ends a stored text early.
  const std::size_t n = OVCStringDecode(nibbles.data(), cipher);
  return {cipher.begin(), cipher.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The plaintext block behind a password text: the 72 cipher bytes decrypted without padding.
Bytes plaintextBlock(std::string_view text, const KeyTable& table) {
  Bytes block = filterDecodePassword(text);
  EXPECT_EQ(block.size(), kPasswordBlockBytes);
  EXPECT_TRUE(DesDecryption(block, block.size(), DesPadding::none, 4, 0, table));
  return block;
}

// A password of exactly `length` bytes mixing one-, two-, three- and four-byte characters.
std::string passwordOfLength(std::size_t length) {
  std::string text;
  const std::array<std::string_view, 5> pieces{"a", "\xC3\xA9", "Z", "\xE2\x82\xAC",
                                               "\xF0\x9D\x84\x9E"};
  for (std::size_t i = 0; text.size() < length; ++i) {
    const auto piece = pieces[i % pieces.size()];
    text += text.size() + piece.size() <= length ? piece : std::string_view("7");
  }
  return text;
}

class PasswordText : public testing::TestWithParam<std::size_t> {
 protected:
  const KeyTable& table = KeyTable::builtIn();
};

TEST_P(PasswordText, RestoresEveryPasswordUpTo64Bytes) {
  const std::string password = passwordOfLength(GetParam());
  ASSERT_EQ(password.size(), GetParam());
  ASSERT_TRUE(isValidUtf8(password));

  const auto text = OVCFStringEncodeWithEncrypt(password, 4, 0, table);
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->size(), kPasswordTextLength);
  for (std::size_t i = 0; i < text->size(); i += 2) {
    ASSERT_EQ((*text)[i], '3') << "at " << i;
    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>((*text)[i + 1])) &&
                !std::isupper((*text)[i + 1]))
        << i;
  }

  Bytes expectedBlock = bytesOf(password);
  expectedBlock.resize(kMaxPasswordBytes, '+');
  expectedBlock.resize(kPasswordBlockBytes, 0x08);
  EXPECT_EQ(plaintextBlock(*text, table), expectedBlock);

  EXPECT_EQ(OVCFStringDecodeWithDecrypt(*text, 4, 0, table), password);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PasswordText,
                         testing::Range<std::size_t>(0, kMaxPasswordBytes + 1),
                         vezel4::testing_support::PrintedName{});

TEST(PasswordTextBlock, A64BytePasswordHasNoFill) {
  const std::string password(64, 'q');
  const auto text = OVCFStringEncodeWithEncrypt(password, 4, 0, KeyTable::builtIn());
  ASSERT_TRUE(text.has_value());
  Bytes expected = bytesOf(password);
  expected.resize(kPasswordBlockBytes, 0x08);
  EXPECT_EQ(plaintextBlock(*text, KeyTable::builtIn()), expected);
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(*text, 4, 0, KeyTable::builtIn()), password);
}

TEST(PasswordTextBlock, DecryptingTheStoredBytesWithPaddingEndsTheTextAtIndex64) {
  const auto text = OVCFStringEncodeWithEncrypt("secret", 4, 0, KeyTable::builtIn());
  ASSERT_TRUE(text.has_value());
  Bytes block = filterDecodePassword(*text);
  ASSERT_EQ(block.size(), 72U);
  ASSERT_TRUE(DesDecryption(block, block.size(), DesPadding::pkcs5, 4, 0, KeyTable::builtIn()));
  Bytes expected = bytesOf("secret");
  expected.resize(64, '+');
  expected.resize(72, 0x08);
  // The last byte is 8, so the NUL lands at 72 - 8 = 64 and replaces the first padding byte. The
  // "+" fill is still there after DesDecryption; removing it is left to
  // OVCFStringDecodeWithDecrypt.
  expected[64] = 0;
  EXPECT_EQ(block, expected);
}

TEST(PasswordTextBlock, LongerTextsContributeTheirFirst72Bytes) {
  const KeyTable& table = KeyTable::builtIn();
  const std::string text70(70, 'k');
  Bytes expected = bytesOf(text70);
  expected.resize(72, 0x08);
  EXPECT_EQ(plaintextBlock(*OVCFStringEncodeWithEncrypt(text70, 4, 0, table), table), expected);
  EXPECT_EQ(
      OVCFStringDecodeWithDecrypt(*OVCFStringEncodeWithEncrypt(text70, 4, 0, table), 4, 0, table),
      std::string(64, 'k'))
      << "decryption ends the text at index 64";

  const std::string text1023(1023, 'm');
  EXPECT_EQ(plaintextBlock(*OVCFStringEncodeWithEncrypt(text1023, 4, 0, table), table),
            Bytes(72, 'm'));
}

TEST(PasswordTextEncoder, RefusesTextThatIsTooLongOrNotUtf8) {
  const KeyTable& table = KeyTable::builtIn();
  EXPECT_EQ(OVCFStringEncodeWithEncrypt(std::string(1024, 'a'), 4, 0, table), std::nullopt);
  EXPECT_EQ(OVCFStringEncodeWithEncrypt("ab\xC3", 4, 0, table), std::nullopt);
  EXPECT_EQ(OVCFStringEncodeWithEncrypt("\xED\xA0\x80", 4, 0, table), std::nullopt);  // a surrogate
}

TEST(PasswordTextEncoder, UsesTheKeyOfTheGivenIdAndSubId) {
  const KeyTable& table = KeyTable::builtIn();
  const auto id4 = OVCFStringEncodeWithEncrypt("pw", 4, 0, table);
  EXPECT_EQ(OVCFStringEncodeWithEncrypt("pw", 4, 0, table), id4)
      << "ECB with a fixed key is deterministic";
  EXPECT_NE(OVCFStringEncodeWithEncrypt("pw", 4, 1, table), id4);
  EXPECT_NE(OVCFStringEncodeWithEncrypt("pw", 2, 0, table), id4);
  // A different order over the same keys is a different cipher.
  const KeyTable reordered({{4, 0, table.lookupKey(4, 0)}}, table.lookupKey(99, 0), kPlainOrder);
  EXPECT_NE(OVCFStringEncodeWithEncrypt("pw", 4, 0, reordered), id4);
}

TEST(PasswordTextDecoder, AWrongKeyIsNotDetected) {
  const KeyTable& table = KeyTable::builtIn();
  const std::string password = "Tr0ub4dor";
  const auto text = OVCFStringEncodeWithEncrypt(password, 4, 0, table);
  ASSERT_TRUE(text.has_value());
  for (const std::uint32_t id : {1U, 2U, 0x100U, 77U}) {
    EXPECT_NE(OVCFStringDecodeWithDecrypt(*text, id, 0, table),
              std::optional<std::string>(password))
        << id;
  }
  Bytes wrong = filterDecodePassword(*text);
  ASSERT_TRUE(DesDecryption(wrong, wrong.size(), DesPadding::none, 2, 0, table))
      << "decryption reports no error";
  EXPECT_NE(wrong, plaintextBlock(*text, table));
}

TEST(PasswordTextDecoder, EmptyTextGivesTheEmptyPassword) {
  EXPECT_EQ(OVCFStringDecodeWithDecrypt("", 4, 0, KeyTable::builtIn()), "");
}

TEST(PasswordTextDecoder, RefusesNonAsciiAndTextsLongerThan2046Characters) {
  const KeyTable& table = KeyTable::builtIn();
  const std::string text = *OVCFStringEncodeWithEncrypt("hold", 4, 0, table);
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(text + "\xC3\xA9", 4, 0, table), std::nullopt);

  // Trailing whole blocks after a stored password do not change where its "+" fill ends it.
  std::string longest = text;
  while (longest.size() < kMaxPasswordTextLength) longest += "30";
  ASSERT_EQ(longest.size(), 2046U);
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(longest, 4, 0, table), "hold");
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(longest + "3", 4, 0, table), std::nullopt);
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(longest + "30", 4, 0, table), std::nullopt);
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(std::string(4095, '3'), 4, 0, table), std::nullopt);
}

TEST(PasswordTextDecoder, RefusesADecryptionThatIsNotUtf8) {
  // A 64-byte block without "+" fill: the text is everything before the padding NUL.
  const KeyTable& table = KeyTable::builtIn();
  Bytes block(80, 0);
  std::fill_n(block.begin(), 64, 0xC3);  // lone lead bytes
  ASSERT_EQ(DesEncryption(block, 64, DesPadding::pkcs5, 4, 0, table), 72U);
  const std::string cipher(block.begin(), block.begin() + 72);
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(hexEncode(nibbleEncode(cipher)), 4, 0, table),
            std::nullopt);

  std::fill_n(block.begin(), 64, 'x');
  ASSERT_EQ(DesEncryption(block, 64, DesPadding::pkcs5, 4, 0, table), 72U);
  const std::string plainCipher(block.begin(), block.begin() + 72);
  EXPECT_EQ(OVCFStringDecodeWithDecrypt(hexEncode(nibbleEncode(plainCipher)), 4, 0, table),
            std::string(64, 'x'));
}

}  // namespace
}  // namespace vezel4::codec
