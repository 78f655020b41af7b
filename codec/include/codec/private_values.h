#pragma once
// A job's private values: the password texts that travel inside the job's document instead of
// among its job options. Job options are job attributes, which the spooler shows to every user
// who asks (Get-Jobs, Get-Job-Attributes), and it puts them on the command line of every filter,
// which every local user can read while the job prints. The document is kept readable by root
// and lp only, and the filter reads all of it.
//
// The document carries the values as a private block, DSC comment lines placed right after the
// document's header comments (privateBlockPlace):
//
//   %%Vezel4Private: begin TOKEN
//   %%Vezel4Private: KEY=VALUE        one line for each value
//   %%Vezel4Private: end
//
// and the job carries TOKEN as the job option contract::kPrivateToken. The values are those of the
// password keys (contract::kPasswordKeys), each at most once. The filter takes values only from
// a block whose token is its job's. A token is made fresh for each job; the job option shows it
// to everyone, but the block that goes with it lies in its owner's document.
//
// Every line of a block, with its line end, is at most kMaxPrivateLine bytes: one piece of the
// filter's line reader.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vezel4::codec {

inline constexpr std::string_view kPrivateLinePrefix = "%%Vezel4Private: ";
inline constexpr std::size_t kMaxPrivateLine = 1023;

// Bytes of randomness in a token.
inline constexpr std::size_t kPrivateTokenBytes = 16;

// A fresh token: kPrivateTokenBytes bytes from the kernel's random source (getrandom) as
// lowercase hex digits. Nothing when the kernel gives no random bytes.
[[nodiscard]] std::optional<std::string> newPrivateToken();

using PrivateValues = std::vector<std::pair<std::string, std::string>>;

// The private block of `values` (in their order) under `token`, each line ending in LF. Nothing
// when the token is empty, or a token, key or value is not visible ASCII (0x21-0x7E; a key also
// without "=", a value may be empty), or a line would be longer than kMaxPrivateLine.
[[nodiscard]] std::optional<std::string> privateBlock(std::string_view token,
                                                      const PrivateValues& values);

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
[[nodiscard]] PrivateLine readPrivateLine(std::string_view text) noexcept;

// The length of the first line of `text` with its line end (LF, CR, or CR LF, as the filter's line
// reader ends lines). Nothing when `text` holds no line end, or ends in the CR of its first line
// and `more` says that more bytes follow (an LF may still come).
[[nodiscard]] std::optional<std::size_t> lineLength(std::string_view text, bool more) noexcept;
// lineLength, when it is at most kMaxPrivateLine.
[[nodiscard]] std::optional<std::size_t> privateLineLength(std::string_view text, bool more) noexcept;

// True when `line` (the document's first line) opens PostScript with DSC comments: it begins with
// "%!PS-Adobe-". pstops copies such a document's header comments; it wraps any other document in
// its own, so a block in it would no longer stand where the filter looks for it.
[[nodiscard]] bool opensDscPostScript(std::string_view line) noexcept;
// True when `line` ends the header comments: it begins with "%%EndComments", as pstops reads it.
[[nodiscard]] bool endsHeaderComments(std::string_view line) noexcept;

// What a document is, from its first bytes.
enum class DocumentKind {
  kDscPostScript,  // opensDscPostScript
  kPostScript,     // another first line beginning with "%!"
  kPdf,            // begins with "%PDF-"
  kOther,
};
[[nodiscard]] DocumentKind documentKind(std::string_view head) noexcept;

// The filter looks for a block among the first kMaxPrivateHeader bytes of what it receives; a
// writer puts one within the first kMaxPrivateHeader / 2, which leaves room for the header
// comments the spooler adds.
inline constexpr std::size_t kMaxPrivateHeader = 64 * 1024;

// Where a private block goes: right after the document's header comments, that is after its
// "%%EndComments" line, or where they end without one (before the first line that is no comment,
// or at the end of a document of header comments only) after an added "%%EndComments" line.
// pstops copies what stands there to just after its own "%%EndComments" whatever the job's
// options, and, unlike header comments, neither copies it into its own header nor writes it to
// the spooler's log.
struct BlockPlace {
  std::size_t offset = 0;
  bool addEndComments = false;
};
// The place in a document that begins with `head` (its first bytes, at least kMaxPrivateHeader / 2
// of them unless the document is shorter; `more` says whether bytes follow `head`). Nothing when
// the document is not PostScript with DSC comments, or its first line is longer than
// kMaxPrivateLine, or its header comments do not end within kMaxPrivateHeader / 2 bytes.
[[nodiscard]] std::optional<BlockPlace> privateBlockPlace(std::string_view head, bool more) noexcept;

// What the document in the file `fd` is, and whether a block has a place in it, from its first
// bytes (read with pread: the file's offset stays). `error` is the errno when they cannot be read.
struct DocumentHead {
  DocumentKind kind = DocumentKind::kOther;
  bool takesBlock = false;
  int error = 0;
};
[[nodiscard]] DocumentHead examineDocument(int fd);

// How copyDocument went.
struct CopyResult {
  enum class Status {
    kDone,
    kNoPlace,           // a block was to be put in, and privateBlockPlace finds no place for it
    kReadFailed,        // `error` is the errno
    kWriteFailed,       // the writer said false
  };
  Status status = Status::kDone;
  int error = 0;
};

// Receives the document's bytes in order; false stops the copy.
using DocumentWriter = std::function<bool(std::span<const char>)>;

// Reads the document from `fd` to its end and hands its bytes to `write`, with `block` (when not
// empty) put in at privateBlockPlace. Nothing is written when the document has no place for the
// block.
[[nodiscard]] CopyResult copyDocument(int fd, std::string_view block, const DocumentWriter& write);

}  // namespace vezel4::codec
