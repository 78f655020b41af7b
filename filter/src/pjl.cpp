#include "filter/pjl.h"

#include <algorithm>
#include <array>

#include "codec/encoding.h"
#include "codec/utf8.h"
#include "contract/output_modes.h"
#include "contract/product.h"
#include "contract/security_fields.h"
#include "nfc.h"
#include "text.h"

#ifndef VEZEL4_PUBLIC_USER_PASSWORD
#error "VEZEL4_PUBLIC_USER_PASSWORD must be defined by the build"
#endif

namespace vezel4::filter {
namespace {

using codec::kMaxValueBytes;

// An absent option compares as unequal, so the mode tests below need no separate presence check.
constexpr auto equalsNoCase = detail::equalsIgnoringCase;

constexpr bool isControlOrQuote(unsigned char c) noexcept {
  return c < 0x20U || c == 0x7FU || c == '"';
}

// The length of the UTF-8 character at the end of `text` when it is one that a device may take
// as a control or a line end: a C1 control U+0080-U+009F (C2 80 to C2 9F) or the line or
// paragraph separator U+2028, U+2029 (E2 80 A8, E2 80 A9); otherwise 0. Neither lead byte can
// be a continuation byte, so these bytes are that character wherever they stand, even among
// bytes that are not UTF-8.
std::size_t controlCharacterAtEnd(std::string_view text) noexcept {
  const auto fromEnd = [&](std::size_t i) {
    return static_cast<unsigned char>(text[text.size() - i]);
  };
  if (text.size() >= 2 && fromEnd(2) == 0xC2U && fromEnd(1) >= 0x80U && fromEnd(1) <= 0x9FU)
    return 2;
  if (text.size() >= 3 && fromEnd(3) == 0xE2U && fromEnd(2) == 0x80U &&
      (fromEnd(1) == 0xA8U || fromEnd(1) == 0xA9U)) {
    return 3;
  }
  return 0;
}

}  // namespace

// The characters are looked for in what is kept, so that none is left where dropping a byte
// brought its parts together.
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

namespace {

// The text of a decoded nibble value, as far as its first NUL, at most 1023 bytes.
std::string decodeText(std::string_view encoded) {
  // Four bytes more than a value may hold, so the cut can see the character it falls in.
  std::array<char, kMaxValueBytes + 1 + 4> bytes{};
  const std::size_t n = codec::OVCStringDecode(encoded, bytes);
  std::string_view text{bytes.data(), n};
  // Without a NUL, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  return std::string{codec::truncateUtf8(text, kMaxValueBytes)};
}

// The result goes onto a PJL line without quotes, so nothing but digits may pass: "No. 12-3" gives
// "123", and text without digits gives an empty string.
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

// Writes the value unfiltered, so callers pass fixed words or text already reduced to digits.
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
  // Built from the pointer alone, the view ends at the first NUL of the zero-filled buffer and
  // leaves out the unused rest.
  const std::size_t n = codec::OVCStringDecode(std::string_view{nibbles.data()}, bytes);
  // A password that decodes to nothing gets no line, rather than an empty pair of quotes.
  if (n > 0) OutputPassword(out, prefix, {bytes.data(), n});
}

using contract::HeaderSet;

// A required field the job's mode can be given with: the job carries it and, for a number, its
// stored (still encoded) text does not begin with "0".
bool carriesRequired(const cupsapi::JobOptions& options, const char* key) {
  const auto stored = options.get(key);
  if (!stored) return false;
  const contract::SecurityField* field = contract::findSecurityField(key);
  return field == nullptr || field->type != contract::CharacterType::kNumeric ||
         !stored->starts_with('0');
}

// One "@PJL SET" line of a mode or feature (contract::HeaderSet).
void putSet(Output& out, const HeaderSet& set, const cupsapi::JobOptions& options, bool advanced) {
  const std::string prefix = "@PJL SET " + std::string{set.command} + " = ";
  const auto stored = set.field != nullptr ? options.get(set.field) : std::nullopt;
  switch (set.form) {
    case HeaderSet::Form::kWord:
      putLine(out, prefix, set.word);
      return;
    case HeaderSet::Form::kText:
      putQuoted(out, prefix, stored ? decodeText(*stored) : std::string{});
      return;
    case HeaderSet::Form::kNumber:
      putLine(out, prefix, digitsOnly(decodeText(stored.value_or(std::string_view{}))));
      return;
    case HeaderSet::Form::kPassword:
      if (stored && !advanced) putPassword(out, prefix, *stored);
      return;
    case HeaderSet::Form::kTextOrJobName:
      putQuoted(out, prefix,
                stored && !stored->empty()
                    ? decodeText(*stored)
                    : std::string{codec::truncateUtf8(
                          normalizedOrRaw(options.get(option::kJobName)), kMaxValueBytes)});
      return;
  }
}

template <class Lines>
void putSets(Output& out, const Lines& lines, const cupsapi::JobOptions& options, bool advanced) {
  for (const HeaderSet& set : lines) putSet(out, set, options, advanced);
}

bool carriesAllRequired(const cupsapi::JobOptions& options, const contract::FieldKeys& required) {
  return std::all_of(required.begin(), required.end(),
                     [&](const char* key) { return carriesRequired(options, key); });
}

void writeOutputMode(const cupsapi::JobOptions& options, Output& out, bool advanced) {
  const auto value = options.get(option::kWaitMode);
  if (!value) return;
  const contract::OutputMode* mode = contract::findOutputMode(*value);
  if (mode == nullptr || !carriesAllRequired(options, mode->required)) {
    putSet(out, contract::kHoldOff, options, advanced);
    return;
  }
  putSets(out, mode->lines, options, advanced);
}

void writeAccountTrack(const cupsapi::JobOptions& options, Output& out, bool advanced) {
  if (!equalsNoCase(options.get(contract::kAccountTrack.option), "true")) return;
  putSets(out, contract::kAccountTrack.lines, options, advanced);
}

void writeUserAuthentication(const cupsapi::JobOptions& options, Output& out, bool advanced,
                             const HeaderSettings& settings) {
  if (!equalsNoCase(options.get(contract::kPrivateUser.option), "true")) return;
  if (equalsNoCase(options.get(option::kUserType), "private") &&
      carriesAllRequired(options, contract::kPrivateUser.required)) {
    putSets(out, contract::kPrivateUser.lines, options, advanced);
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
  if (std::all_of(text->begin(), text->end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80U; })) {
    return std::string{*text};
  }
  return detail::IcuNormalizer::shared().toNfc(*text);
}

bool IsSecurityAdvencedMode(const cupsapi::JobOptions& options) noexcept {
  return equalsNoCase(options.get(option::kAdvancedSecurity), "true");
}

// The span carries the length, so a NUL inside the password does not cut it short.
void OutputPassword(Output& out, std::string_view prefix, std::span<const char> data) noexcept {
  out.put(prefix);
  out.put('"');
  out.putBytes(data);
  out.put("\"\n");
}

void WritePJLHeader(const cupsapi::JobOptions& options, Output& out,
                    const HeaderSettings& settings) {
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
