#pragma once
// A job's document prepared to carry the job's private block (contract/private_block.h), for
// both tools that make such jobs: vezel4-print, which sends the job itself, and vezel4-codec
// prepare, which writes the document for lp. One road for both: the document's head read and
// judged, the refusal of a document that cannot carry the block (with its message), a PDF turned
// into PostScript by pdftops, and the whole document handed on with the block at its place.
//
//   Expected<PreparedDocument, Refusal> document = PreparedDocument::open(path, Purpose::kPrint);
//   if (!document) report(document.error().message);
//   document->write(block, writer);
//
// A check of the head is one more case of examine() in the .cpp and, where it refuses, one more
// Refusal::Kind with its message; what goes in at the block's place is insertion().

#include <cstddef>
#include <string>
#include <string_view>

#include "cupsapi/queue.h"
#include "document/file.h"
#include "result/expected.h"

namespace vezel4::document {

// What a document is, from its first bytes.
enum class DocumentKind {
  kDscPostScript,  // contract::opensDscPostScript
  kPostScript,     // another first line beginning with "%!"
  kPdf,            // begins with "%PDF-"
  kOther,
};
[[nodiscard]] DocumentKind documentKind(std::string_view head) noexcept;

// What a document is opened for.
enum class Purpose {
  kAsItIs,   // sent as it is: a job without passwords (vezel4-print)
  kPrint,    // the block goes in before it is sent; a PDF is turned into PostScript by pdftops
             // (poppler-utils), each page its own size, in an unnamed temporary file (vezel4-print)
  kPrepare,  // the block goes in for a document written for lp; a PDF is refused with the
             // command that turns it into PostScript (vezel4-codec prepare)
};

// Why a document was not opened; `message` says it to the user, naming the document's path.
struct Refusal {
  enum class Kind {
    kCannotOpen,     // the file cannot be opened
    kCannotRead,     // its first bytes cannot be read
    kCannotConvert,  // pdftops cannot be run, or fails
    kNoPlace,        // it cannot carry a block: no PostScript with DSC comments, a first line or
                     // header comments too long for the block to stand after them
    kCarriesBlock,   // a line of a private block (contract::findPrivateBlockLine) begins within
                     // its first contract::kMaxPrivateHeader bytes: it was prepared already
  };
  Kind kind = Kind::kNoPlace;
  std::string message;
};

// Why a write stopped.
struct WriteFailure {
  enum class Kind {
    kCannotRead,    // the document could not be read on
    kNoPlace,       // the block was to go in, and the document has no place for it
    kWriterFailed,  // the writer said false
  };
  Kind kind = Kind::kWriterFailed;
  std::string message;  // the user's message, naming the document; empty for kWriterFailed
};

// A document open for reading, judged fit for its purpose. Move-only.
class PreparedDocument {
 public:
  // Opens `path` for `purpose`. For kAsItIs the file as it is (the filter leaves out any block
  // lines of a job without a token); for a block, PostScript with DSC comments whose header
  // comments end within contract::kMaxPrivateHeaderWritten bytes, its first line at most
  // contract::kMaxPrivateLine, and that holds no line of a private block yet; a PDF as kPrint or
  // kPrepare says; anything else is refused, since the block would not reach the filter in it
  // (CUPS wraps PostScript without DSC comments in its own, and turns other formats into
  // PostScript with filters of its own).
  [[nodiscard]] static Expected<PreparedDocument, Refusal> open(const std::string& path,
                                                                Purpose purpose);

  // Reads the whole document and hands its bytes to `write` in order, `block` (when not empty)
  // put in at its place (contract::privateBlockPlace): after a line end when the document's last
  // header line has none, after an added "%%EndComments" line when its header comments end
  // without one. Nothing is written when the document has no place for it. Once only: the
  // document is read from where the last read stopped.
  [[nodiscard]] Expected<void, WriteFailure> write(std::string_view block,
                                                   const cupsapi::DocumentWriter& write) const;

  // write() as a document source of `block` (which must outlive it), a WriteFailure as its
  // message (empty for the writer's own).
  [[nodiscard]] cupsapi::DocumentSource source(std::string_view block) const;

  // The document's MIME type as it is sent: PostScript for one that carries a block (whatever
  // the file's name says: CUPS types a file by its name, too), else empty for the server to find.
  [[nodiscard]] std::string_view format() const noexcept {
    return purpose_ == Purpose::kAsItIs ? std::string_view{}
                                        : std::string_view{"application/postscript"};
  }

 private:
  PreparedDocument(File file, std::string path, Purpose purpose) noexcept
      : file_(std::move(file)), path_(std::move(path)), purpose_(purpose) {}

  File file_;
  std::string path_;
  Purpose purpose_;
};

// A fresh token for a job's private block: contract::kPrivateTokenBytes bytes from the kernel's
// random source (getrandom) as lowercase hex digits; the errno when the kernel gives none.
[[nodiscard]] Expected<std::string, int> newPrivateToken();

}  // namespace vezel4::document
