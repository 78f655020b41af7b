#pragma once
// The private block: how a job's passwords travel inside its document instead of among its job
// options, for both sides. Job options are job attributes, which the spooler shows to every user
// who asks (Get-Jobs, Get-Job-Attributes), and it puts them on the command line of every filter,
// which every local user can read while the job prints. The document is kept readable by root
// and lp only, and the filter reads all of it.
//
// The block is DSC comment lines:
//
//   %%Vezel4Private: begin TOKEN
//   %%Vezel4Private: KEY=VALUE        one line for each value
//   %%Vezel4Private: end
//
// and the job carries TOKEN as the job option kPrivateToken (job_options.h). The values are those
// of the password keys (kPasswordKeys), each at most once. The filter takes values only from a
// block whose token is its job's. A token is made fresh for each job; the job option shows it to
// everyone, but the block that goes with it lies in its owner's document.
//
// Where it stands: right after the header comments of PostScript with DSC comments, that is
// after the first line that begins "%%EndComments" among the comment lines that follow the first
// line (which begins "%!PS-Adobe-"), within the first kMaxPrivateHeader bytes. pstops copies what
// stands there to just after its own "%%EndComments" whatever the job's options, and, unlike
// header comments, neither copies it into its own header nor writes it to the spooler's log. The
// writer (privateBlock, privateBlockPlace) and the reader (readPrivateLine, headLine, the filter's
// scan) are the ones below; neither side has a grammar of its own.
//
// Every line of a block, with its line end, is at most kMaxPrivateLine bytes: one piece of the
// filter's line reader.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result/expected.h"

namespace vezel4::contract {

inline constexpr std::string_view kPrivateLinePrefix = "%%Vezel4Private: ";
inline constexpr std::size_t kMaxPrivateLine = 1023;

// Bytes of randomness in a token a writer makes; the token is written as their lowercase hex
// digits. A reader takes any token of visible ASCII.
inline constexpr std::size_t kPrivateTokenBytes = 16;

// The filter looks for a block among the first kMaxPrivateHeader bytes of what it receives; a
// writer puts one within the first kMaxPrivateHeader / 2, which leaves room for the header
// comments the spooler adds.
inline constexpr std::size_t kMaxPrivateHeader = 64 * 1024;
inline constexpr std::size_t kMaxPrivateHeaderWritten = kMaxPrivateHeader / 2;

using PrivateValues = std::vector<std::pair<std::string, std::string>>;

namespace detail {
inline constexpr std::string_view kBegin = "begin ";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kDscFirstLine = "%!PS-Adobe-";
inline constexpr std::string_view kEndComments = "%%EndComments";

constexpr bool isVisibleAscii(char c) noexcept { return c >= 0x21 && c <= 0x7E; }
constexpr bool isWord(std::string_view text) noexcept {
  for (const char c : text) {
    if (!isVisibleAscii(c)) return false;
  }
  return true;
}
}  // namespace detail

// --- Writing -------------------------------------------------------------------------------------

// The private block of `values` (in their order) under `token`, each line ending in LF; or why it
// cannot be written: the token is empty, or a token, key or value is not visible ASCII (0x21 to
// 0x7E; a key also without "=", a value may be empty), or a line would be longer than
// kMaxPrivateLine.
[[nodiscard]] inline Expected<std::string, std::string> privateBlock(std::string_view token,
                                                                     const PrivateValues& values) {
  if (token.empty() || !detail::isWord(token))
    return Unexpected{std::string{"the token is no word of visible ASCII"}};
  std::string block;
  const auto addLine = [&block](std::string_view first, std::string_view second) {
    const std::size_t length = kPrivateLinePrefix.size() + first.size() + second.size() + 1;
    if (length > kMaxPrivateLine) return false;
    block += kPrivateLinePrefix;
    block += first;
    block += second;
    block += '\n';
    return true;
  };
  const std::string tooLong =
      "a line would be longer than " + std::to_string(kMaxPrivateLine) + " bytes";
  if (!addLine(detail::kBegin, token)) return Unexpected{tooLong};
  for (const auto& [key, value] : values) {
    if (key.empty() || !detail::isWord(key) || key.find('=') != std::string::npos ||
        !detail::isWord(value)) {
      return Unexpected{std::string{"a key or value is no word of visible ASCII"}};
    }
    if (!addLine(key + '=', value)) return Unexpected{tooLong};
  }
  if (!addLine(detail::kEnd, {})) return Unexpected{tooLong};
  return block;
}

// --- Reading -------------------------------------------------------------------------------------

// What one line of text (without its line end) is to a private block.
struct PrivateLine {
  enum class Kind {
    kNone,     // no line of a private block (it does not begin with kPrivateLinePrefix)
    kBegin,    // "begin TOKEN": `first` is the token
    kValue,    // "KEY=VALUE": `first` is the key, `second` the value
    kEnd,      // "end"
    kInvalid,  // begins with the prefix, but is none of the above in the form privateBlock writes
  };
  Kind kind = Kind::kNone;
  std::string_view first;
  std::string_view second;
};

// True when `text` begins like a line of a private block, whatever follows: a line a reader must
// never pass on to the printer.
[[nodiscard]] constexpr bool isPrivateBlockLine(std::string_view text) noexcept {
  return text.starts_with(kPrivateLinePrefix);
}

// The offset of the first line of `text` that is a line of a private block (isPrivateBlockLine),
// or npos. A line begins at the start of `text` and after each LF or CR, as the filter's line
// reader ends lines; `text` is taken to begin at the start of a line.
[[nodiscard]] constexpr std::size_t findPrivateBlockLine(std::string_view text) noexcept {
  for (std::size_t at = text.find(kPrivateLinePrefix); at != std::string_view::npos;
       at = text.find(kPrivateLinePrefix, at + 1)) {
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') return at;
  }
  return std::string_view::npos;
}

[[nodiscard]] constexpr PrivateLine readPrivateLine(std::string_view text) noexcept {
  if (!isPrivateBlockLine(text)) return {};
  text.remove_prefix(kPrivateLinePrefix.size());
  constexpr PrivateLine kInvalid{PrivateLine::Kind::kInvalid, {}, {}};
  if (text == detail::kEnd) return {PrivateLine::Kind::kEnd, {}, {}};
  if (text.starts_with(detail::kBegin)) {
    const std::string_view token = text.substr(detail::kBegin.size());
    if (token.empty() || !detail::isWord(token)) return kInvalid;
    return {PrivateLine::Kind::kBegin, token, {}};
  }
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string_view::npos || !detail::isWord(text)) return kInvalid;
  return {PrivateLine::Kind::kValue, text.substr(0, equals), text.substr(equals + 1)};
}

// --- Where the block stands ----------------------------------------------------------------------

// True when `line` (the document's first line) opens PostScript with DSC comments: it begins with
// "%!PS-Adobe-". pstops copies such a document's header comments; it wraps any other document in
// its own, so a block in it would no longer stand where the filter looks for it.
[[nodiscard]] constexpr bool opensDscPostScript(std::string_view line) noexcept {
  return line.starts_with(detail::kDscFirstLine);
}

// What a line after the first is to the header comments, by its first bytes (pstops reads them
// so): one of them, their end line (the block follows it), or the first line after them.
enum class HeadLine { kComment, kEndComments, kOther };
[[nodiscard]] constexpr HeadLine headLine(std::string_view lineStart) noexcept {
  if (lineStart.starts_with(detail::kEndComments)) return HeadLine::kEndComments;
  if (lineStart.starts_with('%')) return HeadLine::kComment;
  return HeadLine::kOther;
}

// The length of the first line of `text` with its line end (LF, CR, or CR LF, as the filter's line
// reader ends lines). Nothing when `text` holds no line end, or ends in the CR of its first line
// and `more` says that more bytes follow (an LF may still come).
[[nodiscard]] constexpr std::optional<std::size_t> lineLength(std::string_view text,
                                                              bool more) noexcept {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t length = end + 1;
  if (text[end] == '\r') {
    if (length == text.size() && more) return std::nullopt;  // an LF may follow
    if (length < text.size() && text[length] == '\n') ++length;
  }
  return length;
}

// lineLength, when it is at most kMaxPrivateLine.
[[nodiscard]] constexpr std::optional<std::size_t> privateLineLength(std::string_view text,
                                                                     bool more) noexcept {
  const auto length = lineLength(text, more);
  if (!length || *length > kMaxPrivateLine) return std::nullopt;
  return length;
}

// Where a writer puts a block: at `offset`, right after the header comments, that is after their
// "%%EndComments" line, or where they end without one (before the first line that is no comment,
// or at the end of a document of header comments only) after an added "%%EndComments" line. A
// document whose last line has no line end, and ends within the header comments, has that line
// closed first (`closeLine`: an LF goes in before anything else), so that neither the added
// "%%EndComments" nor the block's first line is joined to it.
struct BlockPlace {
  std::size_t offset = 0;
  bool addEndComments = false;
  bool closeLine = false;
};

// The place in a document that begins with `head` (its first bytes, at least
// kMaxPrivateHeaderWritten of them unless the document is shorter; `more` says whether bytes
// follow `head`). Nothing when the document is not PostScript with DSC comments, or its first line
// is longer than kMaxPrivateLine, or its header comments do not end within
// kMaxPrivateHeaderWritten bytes.
[[nodiscard]] constexpr std::optional<BlockPlace> privateBlockPlace(std::string_view head,
                                                                    bool more) noexcept {
  if (!opensDscPostScript(head)) return std::nullopt;
  const auto first = privateLineLength(head, more);
  if (!first) {
    // A document of one line without a line end: that line is all of its header.
    if (more || head.size() >= kMaxPrivateLine) return std::nullopt;
    return BlockPlace{head.size(), true, true};
  }
  for (std::size_t at = *first; at <= kMaxPrivateHeaderWritten;) {
    const std::string_view rest = head.substr(at);
    if (rest.empty() && !more) return BlockPlace{at, true};  // nothing but header comments
    if (!rest.empty() && headLine(rest) == HeadLine::kOther) return BlockPlace{at, true};
    const auto length = lineLength(rest, more);
    if (!length) {
      if (more) return std::nullopt;  // the header goes on beyond what was read
      // The document ends in a header line without a line end: an end line of its own, or a
      // comment after which the end line goes in.
      if (head.size() > kMaxPrivateHeaderWritten) return std::nullopt;
      return BlockPlace{head.size(), headLine(rest) != HeadLine::kEndComments, true};
    }
    at += *length;
    if (headLine(rest) == HeadLine::kEndComments) {
      return at <= kMaxPrivateHeaderWritten ? std::optional{BlockPlace{at, false}} : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace vezel4::contract
