// The PJL header on any set of job options (overlong values, odd-length and malformed encodings,
// hostile names): whatever the options say, every line the header writes is a PJL command whose
// quoted value stays inside its quotes and holds no control a device may take as a line end.
// Password lines, which carry raw bytes by count, are checked by their expected length.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "codec/encoding.h"
#include "filter/pjl.h"
#include "fuzz_support.h"

namespace {

using namespace vezel4::filter;

constexpr const char* kKeys[] = {
    option::kJobName,        option::kLoginName,         option::kWaitMode,
    option::kAuthentication, option::kSectionManagement, option::kAdvancedSecurity,
    option::kUserType,       option::kSecureName,        option::kSecureKey,
    option::kBoxNumber,      option::kBoxFileName,       option::kUserName,
    option::kUserKey,        option::kSectionName,       option::kSectionKey,
    option::kBorder,
};
constexpr const char* kValues[] = {"secure", "store",   "storeprint", "wait", "proofmode", "True",
                                   "false",  "private", "public",     "",     "0"};

// Bytes a password option puts on its line, as the header's decoders count them.
std::size_t passwordLength(std::string_view encoded) {
  std::array<char, 1024> nibbles{};
  std::array<char, 1024> bytes{};
  vezel4::codec::OVCStringDecodeASCII(encoded, nibbles, encoded.size());
  return vezel4::codec::OVCStringDecode(std::string_view{nibbles.data()}, bytes);
}

bool isPrivate(std::optional<std::string_view> userType) {
  constexpr std::string_view kPrivate = "private";
  return userType && userType->size() == kPrivate.size() &&
         std::equal(userType->begin(), userType->end(), kPrivate.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vezel4::fuzz::Bytes in{data, size};
  vezel4::cupsapi::JobOptions options;
  std::size_t passwordBytes[3] = {0, 0, 0};  // what each password line may carry
  while (!in.rest().empty()) {
    const char* key = kKeys[in.byte() % std::size(kKeys)];
    const std::uint8_t how = in.byte();
    std::string value;
    if (how < 64) {
      value = kValues[how % std::size(kValues)];
    } else if (how < 128) {
      value = vezel4::codec::nibbleEncode(in.until('\xFF'));  // a well-formed encoding
    } else if (how < 160) {
      value = vezel4::codec::hexEncode(vezel4::codec::nibbleEncode(in.until('\xFF')));
    } else {
      value = std::string{in.until('\xFF')};
    }
    value = value.substr(0, value.find('\0'));  // job options are C strings
    options.add(key, value.c_str());
  }
  for (int i = 0; i < 3; ++i) {
    const char* key = i == 0 ? option::kSecureKey : i == 1 ? option::kSectionKey : option::kUserKey;
    if (const auto v = options.get(key)) passwordBytes[i] = passwordLength(*v);
  }
  // The user line carries the user's own password only for a private user with a name; any other
  // authentication line carries the public password. (A private password may itself begin with
  // the public one's bytes, so the line alone cannot tell.)
  const bool privateUser =
      isPrivate(options.get(option::kUserType)) && options.get(option::kUserName).has_value();

  std::string bytes;
  StringSink sink{bytes};
  Output out{sink};
  WritePJLHeader(options, out, {"Tarvel", "3.4.0"});
  if (!out.flush()) std::abort();  // a string takes every byte

  std::string_view rest = bytes;
  while (!rest.empty()) {
    if (!rest.starts_with("@PJL ")) std::abort();
    const std::size_t prefixEnd = rest.find(" = \"");
    const std::size_t lineEnd = rest.find('\n');
    if (lineEnd == std::string_view::npos) std::abort();
    const std::string_view prefix = rest.substr(0, prefixEnd);
    std::size_t length = lineEnd + 1;
    const bool password = prefix == "@PJL SET HOLDKEY" || prefix == "@PJL SET OVSECTIONKEY" ||
                          (prefix == "@PJL SET OVUSERKEY");
    if (password) {
      const std::size_t valueStart = prefixEnd + 4;
      std::size_t n = prefix == "@PJL SET HOLDKEY"        ? passwordBytes[0]
                      : prefix == "@PJL SET OVSECTIONKEY" ? passwordBytes[1]
                                                          : passwordBytes[2];
      if (prefix == "@PJL SET OVUSERKEY" && !privateUser) n = 6;
      length = valueStart + n + 2;
      if (rest.size() < length || rest.substr(valueStart + n, 2) != "\"\n") std::abort();
    } else {
      const std::string_view line = rest.substr(0, lineEnd);
      const std::size_t quotes =
          static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
      if (quotes != 0 && (quotes != 2 || !line.ends_with('"'))) std::abort();
      for (const char c : line) {
        if (static_cast<unsigned char>(c) < 0x20U || c == 0x7F) std::abort();
      }
      // Nor a C1 control or a line or paragraph separator in UTF-8, which a device may take as
      // a line end.
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const auto next = static_cast<unsigned char>(line[i + 1]);
        if (lead == 0xC2U && next >= 0x80U && next <= 0x9FU) std::abort();
        if (lead == 0xE2U && next == 0x80U && i + 2 < line.size() &&
            (static_cast<unsigned char>(line[i + 2]) == 0xA8U ||
             static_cast<unsigned char>(line[i + 2]) == 0xA9U)) {
          std::abort();
        }
      }
    }
    rest.remove_prefix(length);
  }
  return 0;
}
