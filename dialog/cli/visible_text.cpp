/*
 * Escapes text that may hold control characters or malformed UTF-8, and builds key=value lines
 * with it. One scanner, appendEscaped, goes through the text, appends to the caller's string and
 * reports whether it left the text as it was. visibleText ignores that report; optionLine uses it
 * to choose between the bare and the quoted form.
 */
#include "visible_text.h"

#include <optional>

#include "contract/utf8.h"

namespace vezel4::print {
namespace {

void appendHex(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4U];
  out += kDigits[byte & 0x0FU];
}

// Appends `text` escaped; true when nothing needed an escape. `quoted` also escapes the backslash
// and the quotation mark.
bool appendEscaped(std::string& out, std::string_view text, bool keepLineFeeds, bool quoted) {
  bool plain = true;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<contract::Utf8CodePoint> decoded = contract::decodeUtf8At(text, at);
    if (!decoded) {
      appendHex(out, static_cast<unsigned char>(text[at]));
      plain = false;
      // Steps over one byte, so a valid character right after the bad byte is still decoded and
      // kept.
      ++at;
      continue;
    }
    const char32_t c = decoded->value;
    const std::string_view bytes = text.substr(at, decoded->size);
    at += decoded->size;
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (c == U'\n' && keepLineFeeds) {
      out += '\n';
    } else if (quoted && (c == U'\\' || c == U'"')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (!control) {
      out += bytes;
      continue;
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\t') {
      out += "\\t";
    } else {
      for (const char byte : bytes) appendHex(out, static_cast<unsigned char>(byte));
    }
    // Characters copied unchanged have left by `continue`; of those that get here, only a kept
    // line feed leaves the text plain.
    plain = plain && c == U'\n' && keepLineFeeds;
  }
  return plain;
}

}  // namespace

std::string visibleText(std::string_view text, bool keepLineFeeds) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text, keepLineFeeds, false);
  return out;
}

std::string optionLine(std::string_view key, std::string_view value) {
  std::string line = visibleText(key) + '=';
  std::string plain;
  // A failed first try leaves `plain` half escaped; it is dropped and the value scanned again with
  // quoting on. So a\b is written bare, but a\b followed by a tab becomes "a\\b\t".
  if (!value.starts_with('"') && appendEscaped(plain, value, false, false)) {
    line += plain;
  } else {
    line += '"';
    appendEscaped(line, value, false, true);
    line += '"';
  }
  line += '\n';
  return line;
}

}  // namespace vezel4::print
