#include "numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace vezel4::filter::detail {
namespace {

// What the C library gives for the same text: the reference both readers must reproduce.
std::optional<float> scaleOf(const std::string& text) {
  float x = 0, y = 0, w = 0, h = 0;
  if (std::sscanf(text.c_str(), "%f %f translate %f %f scale", &x, &y, &w, &h) >= 3) return w;
  return std::nullopt;
}

std::optional<Rectangle> strokeOf(const std::string& text) {
  Rectangle r;
  if (std::sscanf(text.c_str(), "%f %f %f %f ESPrs", &r.x, &r.y, &r.w, &r.h) == 4) return r;
  return std::nullopt;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameScale(const std::string& text) {
  const auto expected = scaleOf(text);
  const auto actual = readTransformScale(text.c_str());
  ASSERT_EQ(actual.has_value(), expected.has_value()) << testing::PrintToString(text);
  if (expected) {
    EXPECT_TRUE(sameBits(*actual, *expected) || (std::isnan(*actual) && std::isnan(*expected)))
        << testing::PrintToString(text);
  }
}

void expectSameStroke(const std::string& text) {
  const auto expected = strokeOf(text);
  const auto actual = readStroke(text.c_str());
  ASSERT_EQ(actual.has_value(), expected.has_value()) << testing::PrintToString(text);
  if (expected) {
    for (const auto member : {&Rectangle::x, &Rectangle::y, &Rectangle::w, &Rectangle::h}) {
      const float a = (*actual).*member;
      const float e = (*expected).*member;
      EXPECT_TRUE(sameBits(a, e) || (std::isnan(a) && std::isnan(e)))
          << testing::PrintToString(text);
    }
  }
}

TEST(Numbers, ReadLikeSscanf) {
  const std::string scaleLines[] = {
      "18.6 412.5 translate 0.686 0.686 scale\n",
      "0 0 translate 0.5 0.5 scale",
      "  -1 +2\ttranslate\n.25 4 scale",
      "1 2 translate",
      "1 2 translatex 3 4 scale",
      "1 2 3 translate 4 scale",
      "/p { translate scale } def\n",
      "1 2translate 3 4 scale",
      "1. 2. translate 3. 4 scale",
      "1e2 2 translate 3e-1 4 scale",
      "0x10 2 translate 3 4 scale",
      "inf nan translate infinity 1 scale",
      "1 2 translate -.5 scale",
      "1 2 translate +",
      "1 2 translate - 3 scale",
      "1 2 translate 1" + std::string(60, '9') + " 1 scale",
      "1 2 translate 0." + std::string(60, '0') + "1 scale",
      "",
      "translate scale",
      "1 2 translate 3,5 scale",
  };
  for (const auto& line : scaleLines) expectSameScale(line);
  const std::string strokes[] = {
      "10 20 100 50 ESPrs\n",
      "3.3 3.3 588.4 835.4 ESPrs\r\n",
      " 1 2 3 4 stroke-it ESPrs\n",
      "1 2 0 4 ESPrs\n",
      "/ESPrs { 4 copy } def 1 2 ESPrs\n",
      "1 2 3 ESPrs\n",
      "1 2 3 4ESPrs\n",
      "1 2 nan 4 ESPrs\n",
      "-0 -0 -0 -0 ESPrs\n",
      "1e39 1 1 1 ESPrs\n",
      "1 2 3 .",
      "1 2 3 4",
      "+1 -2 +.3 -4. ESPrs\n",
      "+-1 2 3 4 ESPrs\n",
      "newpath 1 2 3 4 ESPrs\n",
      "nan 1 2 3 ESPrs\n",
      "INFINITY 1 2 3 ESPrs\n",
      "1 2 3 in ESPrs\n",
      "16777217 16777216 0.1234567891 12345678 ESPrs\n",
  };
  for (const auto& line : strokes) expectSameStroke(line);
}

// One "%f" the way the copy loop's readers take it, against sscanf on the same text: what they
// assign must be what sscanf assigns, and they must stop where sscanf stops; what they call
// failed must be a conversion sscanf fails. readNumberAhead sees the text followed by digits
// that are not part of it.
void expectSameNumber(const std::string& text) {
  float expected = 0;
  int consumed = 0;
  const int assigned = std::sscanf(text.c_str(), "%f%n", &expected, &consumed);
  for (const char* const after : {"", "5 ", "5.5 ", ".25\n", "7", "9876543210.123456789"}) {
    const std::string padded = text + after + std::string(16, '0');
    const bool ahead = *after != '\0';
    const char* p = padded.data();
    const char* const start = p;
    float value = 0;
    const Conversion c = ahead ? readNumberAhead(p, start + text.size(), value)
                               : readNumber(p, start + text.size(), value);
    if (c == Conversion::assigned) {
      ASSERT_EQ(assigned, 1) << testing::PrintToString(text) << " before " << after;
      EXPECT_TRUE(sameBits(value, expected)) << testing::PrintToString(text) << " before " << after;
      EXPECT_EQ(p - start, consumed) << testing::PrintToString(text) << " before " << after;
    } else if (c == Conversion::failed) {
      EXPECT_NE(assigned, 1) << testing::PrintToString(text) << " before " << after;
    }
  }
}

TEST(Numbers, RandomTextReadsLikeSscanf) {
  std::mt19937 rng{99};
  // Besides words and white space: numbers at the edges of the exact fast routes (2^24, ten
  // decimals, eight digits) and texts that only look like the start of a number.
  const std::string pieces[] = {"0",        "1",         "9",         ".",         "-",
                                "+",        " ",         "\t",        "\n",        "e",
                                "x",        "n",         "a",         "translate", "scale",
                                "ESPrs",    "12.75",     "0.686",     "595.2",     "-3",
                                "1e5",      "inf",       "16777216",  "16777217",  "0.0000000001",
                                "12345678", "1234567.8", "99999999.", "nan(",      "in",
                                "\r",       "007",       "-.5",       "+-1",       "\v"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 14);
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    for (int n = count(rng); n > 0; --n) text += pieces[pick(rng)];
    expectSameScale(text);
    expectSameStroke(text);
    expectSameNumber(text);
  }
}

// The plain decimals the spooler writes, of every length the word reader hands on, read with
// strtof's rounding, and ones too long for the exact route left alone.
TEST(Numbers, ShortDecimalsReadLikeStrtof) {
  std::mt19937 rng{5};
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 50000; ++i) {
    const std::size_t length = 1 + static_cast<std::size_t>(i % 8);
    const std::size_t point = static_cast<std::size_t>(rng() % (length + 1));  // == length: none
    std::string word;
    for (std::size_t k = 0; k < length; ++k)
      word += k == point ? '.' : static_cast<char>('0' + digit(rng));
    if (word == ".") continue;
    std::string padded = word + "12345678";
    float value = 0;
    const float expected = std::strtof(word.c_str(), nullptr);
    if (readShortDecimal(padded.data(), length, point, value)) {
      EXPECT_TRUE(sameBits(value, expected)) << word;
    } else {
      std::string digits = word;
      std::erase(digits, '.');
      EXPECT_GT(std::stoull(digits), 1ULL << 24) << word << " has an exact fast route";
    }
  }
}

TEST(Numbers, WriteLikePrintf) {
  std::mt19937 rng{3};
  std::uniform_real_distribution<float> any(-1e6F, 1e6F);
  std::uniform_real_distribution<float> exponent(-12.0F, 16.0F);
  std::uniform_int_distribution<int> cents(-100000, 100000);
  const auto check = [](const Rectangle& r) {
    std::array<char, 1024> expected{};
    std::snprintf(expected.data(), expected.size(), "%.2f %.2f %.2f %.2f ESPrs\r\n",
                  static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.w),
                  static_cast<double>(r.h));
    std::array<char, 1024> actual{};
    const std::size_t n = writeStroke(actual, r);
    EXPECT_EQ(std::string(actual.data(), n), std::string(expected.data()))
        << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h;
    EXPECT_EQ(actual[n], '\0');
  };
  const auto signedMagnitude = [&] {
    const float v = std::pow(10.0F, exponent(rng));
    return (rng() & 1U) != 0 ? -v : v;
  };
  for (int i = 0; i < 50000; ++i) {
    check({any(rng), any(rng), any(rng), any(rng)});
    // Values with exactly representable halves of a cent, where rounding ties matter.
    check({static_cast<float>(cents(rng)) / 8.0F, 0.125F, 2.675F, -0.005F});
    // Every magnitude from what rounds to (-)0.00 to past 2^51 / 100, where the fast route ends.
    check({signedMagnitude(), signedMagnitude(), signedMagnitude(), signedMagnitude()});
  }
  check({INFINITY, -INFINITY, NAN, -NAN});
  check({3.4e38F, -3.4e38F, 1e-40F, -0.0F});
  check(
      {9999.995F, 99.995F, 0.005F, 22517998136852.48F});  // digit counts and the fast route's edge
  check({22517998136852.0F, 22517999210594.3F, -1e-5F, 1e13F});
}

}  // namespace
}  // namespace vezel4::filter::detail
