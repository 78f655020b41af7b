#include "filter/pjl.h"

#include <algorithm>
#include <array>

#include "codec/encoding.h"
#include "codec/utf8.h"
#include "contract/product.h"
#include "nfc.h"
#include "text.h"

#ifndef VEZEL4_PUBLIC_USER_PASSWORD
#error "VEZEL4_PUBLIC_USER_PASSWORD must be defined by the build"
#endif

namespace vezel4::filter {
namespace {

using codec::kMaxValueBytes;

constexpr auto equalsNoCase = detail::equalsIgnoringCase;

constexpr bool isControlOrQuote(unsigned char c) noexcept { return c < 0x20U || c == 0x7FU || c == '"'; }

// The length of the UTF-8 character at the end of `text` when it is one that a device may take
// as a control or a line end: a C1 control U+0080-U+009F (C2 80 to C2 9F) or the line or
// paragraph separator U+2028, U+2029 (E2 80 A8, E2 80 A9); otherwise 0. Neither lead byte can
// be a continuation byte, so these bytes are that character wherever they stand, even among
// bytes that are not UTF-8.
std::size_t controlCharacterAtEnd(std::string_view text) noexcept {
  const auto fromEnd = [&](std::size_t i) { return static_cast<unsigned char>(text[text.size() - i]); };
  if (text.size() >= 2 && fromEnd(2) == 0xC2U && fromEnd(1) >= 0x80U && fromEnd(1) <= 0x9FU) return 2;
  if (text.size() >= 3 && fromEnd(3) == 0xE2U && fromEnd(2) == 0x80U && (fromEnd(1) == 0xA8U || fromEnd(1) == 0xA9U)) {
    return 3;
  }
  return 0;
}

// The value as it may stand between the quotes of a PJL line: without '"', the C0 controls and
// DEL, the C1 controls and the line and paragraph separators. Every other byte stays, bytes
// that are not UTF-8 included. The characters are looked for in what is kept, so that none is
// left where dropping a byte brought its parts together.
std::string quotable(std::string_view value) {
  std::string safe;
  safe.reserve(value.size());
  for (const char c : value) {
    if (isControlOrQuote(static_cast<unsigned char>(c))) continue;
    safe.push_back(c);
    safe.resize(safe.size() - controlCharacterAtEnd(safe));
  }
  return safe;
}

// The text of a decoded nibble value, as far as its first NUL, at most 1023 bytes.
std::string decodeText(std::string_view encoded) {
  // Four bytes more than a value may hold, so the cut can see the character it falls in.
  std::array<char, kMaxValueBytes + 1 + 4> bytes{};
  const std::size_t n = codec::OVCStringDecode(encoded, bytes);
  std::string_view text{bytes.data(), n};
  text = text.substr(0, text.find('\0'));
  return std::string{codec::truncateUtf8(text, kMaxValueBytes)};
}

std::string digitsOnly(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

// The option normalised to NFC, or as it stands when that fails; empty when absent.
std::string normalizedOrRaw(std::optional<std::string_view> value) {
  if (!value) return {};
  if (auto normalized = OVUTF8Normalize(value)) return std::move(*normalized);
  return std::string{*value};
}

void putQuoted(Output& out, std::string_view prefix, std::string_view value) {
  out.put(prefix);
  out.put('"');
  out.put(quotable(value));
  out.put("\"\n");
}

void putLine(Output& out, std::string_view prefix, std::string_view value) {
  out.put(prefix);
  out.put(value);
  out.put('\n');
}

// A password option: hex text, then nibble text, then the raw bytes by count.
void putPassword(Output& out, std::string_view prefix, std::string_view encoded) {
  std::array<char, kMaxValueBytes + 1> nibbles{};
  std::array<char, kMaxValueBytes + 1> bytes{};
  codec::OVCStringDecodeASCII(encoded, nibbles, encoded.size());
  const std::size_t n = codec::OVCStringDecode(std::string_view{nibbles.data()}, bytes);
  if (n > 0) OutputPassword(out, prefix, {bytes.data(), n});
}

void putHold(Output& out, std::string_view hold) { putLine(out, "@PJL SET HOLD = ", hold); }
void putHoldType(Output& out, std::string_view type) { putLine(out, "@PJL SET HOLDTYPE = ", type); }

void writeSecurePrint(const cupsapi::JobOptions& options, Output& out, bool advanced) {
  const auto secureName = options.get(option::kSecureName);
  if (!secureName) {
    putHold(out, "OFF");
    return;
  }
  putHold(out, "ON");
  putHoldType(out, "PRIVATE");
  putQuoted(out, "@PJL SET OVJOBID = ", decodeText(*secureName));
  if (const auto key = options.get(option::kSecureKey); key && !advanced) {
    putPassword(out, "@PJL SET HOLDKEY = ", *key);
  }
}

void writeBoxStorage(const cupsapi::JobOptions& options, Output& out, bool andPrint) {
  const auto boxNumber = options.get(option::kBoxNumber);
  if (!boxNumber || boxNumber->starts_with('0')) {
    putHold(out, "OFF");
    return;
  }
  putLine(out, "@PJL SET BOXHOLD = ", andPrint ? "STOREANDPRINT" : "STORE");
  putLine(out, "@PJL SET BOXNUM = ", digitsOnly(decodeText(*boxNumber)));
  const auto fileName = options.get(option::kBoxFileName);
  const std::string name =
      fileName && !fileName->empty()
          ? decodeText(*fileName)
          : std::string{codec::truncateUtf8(normalizedOrRaw(options.get(option::kJobName)), kMaxValueBytes)};
  putQuoted(out, "@PJL SET BOXFILENAME = ", name);
}

void writeOutputMode(const cupsapi::JobOptions& options, Output& out, bool advanced) {
  const auto mode = options.get(option::kWaitMode);
  if (!mode) return;
  if (equalsNoCase(mode, "secure")) {
    writeSecurePrint(options, out, advanced);
  } else if (equalsNoCase(mode, "store")) {
    writeBoxStorage(options, out, false);
  } else if (equalsNoCase(mode, "storeprint")) {
    writeBoxStorage(options, out, true);
  } else if (equalsNoCase(mode, "wait")) {
    putHold(out, "OVWAITSTORE");
    putHoldType(out, "PUBLIC");
  } else if (equalsNoCase(mode, "proofmode")) {
    putHold(out, "OVPROOF");
    putHoldType(out, "PUBLIC");
  } else {
    putHold(out, "OFF");
  }
}

void writeAccountTrack(const cupsapi::JobOptions& options, Output& out, bool advanced) {
  if (!equalsNoCase(options.get(option::kSectionManagement), "true")) return;
  const auto sectionName = options.get(option::kSectionName);
  putQuoted(out, "@PJL SET OVSECTIONNAME = ", sectionName ? decodeText(*sectionName) : std::string{});
  if (const auto key = options.get(option::kSectionKey); key && !advanced) {
    putPassword(out, "@PJL SET OVSECTIONKEY = ", *key);
  }
}

void writeUserAuthentication(const cupsapi::JobOptions& options, Output& out, bool advanced,
                             const HeaderSettings& settings) {
  if (!equalsNoCase(options.get(option::kAuthentication), "true")) return;
  const auto userName = options.get(option::kUserName);
  if (equalsNoCase(options.get(option::kUserType), "private") && userName) {
    putLine(out, "@PJL SET BOXHOLDTYPE = ", "PRIVATE");
    putQuoted(out, "@PJL SET OVUSERNAME = ", decodeText(*userName));
    if (const auto key = options.get(option::kUserKey); key && !advanced) {
      putPassword(out, "@PJL SET OVUSERKEY = ", *key);
    }
    return;
  }
  putLine(out, "@PJL SET BOXHOLDTYPE = ", "PUBLIC");
  putQuoted(out, "@PJL SET OVUSERNAME = ", "Public");
  OutputPassword(out, "@PJL SET OVUSERKEY = ",
                 {settings.publicUserPassword.data(), settings.publicUserPassword.size()});
}

}  // namespace

HeaderSettings HeaderSettings::configured() {
  return {VEZEL4_PUBLIC_USER_PASSWORD, std::string{contract::kDriverVersion}};
}

std::optional<std::string> OVUTF8Normalize(std::optional<std::string_view> text) {
  if (!text || !codec::isValidUtf8(*text)) return std::nullopt;
  // ASCII is its own form C (no ASCII character decomposes or composes): only other text needs
  // ICU, which is loaded for it.
  if (std::all_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80U; })) {
    return std::string{*text};
  }
  return detail::IcuNormalizer::shared().toNfc(*text);
}

bool IsSecurityAdvencedMode(const cupsapi::JobOptions& options) noexcept {
  return equalsNoCase(options.get(option::kAdvancedSecurity), "true");
}

void OutputPassword(Output& out, std::string_view prefix, std::span<const char> data) noexcept {
  out.put(prefix);
  out.put('"');
  out.putBytes(data);
  out.put("\"\n");
}

void WritePJLHeader(const cupsapi::JobOptions& options, Output& out, const HeaderSettings& settings) {
  putQuoted(out, "@PJL COMMENT ", contract::kPjlHeaderComment);
  putQuoted(out, "@PJL COMMENT ", "Driver version : " + settings.driverVersion);
  out.put("@PJL SET STRINGCODESET = UTF8\n");
  putQuoted(out, "@PJL SET JOBNAME = ", normalizedOrRaw(options.get(option::kJobName)));
  putQuoted(out, "@PJL SET USERNAME = ", normalizedOrRaw(options.get(option::kLoginName)));
  out.put("@PJL SET OVCOE = 72\n");
  const bool advanced = IsSecurityAdvencedMode(options);
  writeOutputMode(options, out, advanced);
  writeAccountTrack(options, out, advanced);
  writeUserAuthentication(options, out, advanced, settings);
}

}  // namespace vezel4::filter
