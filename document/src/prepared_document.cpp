#include "document/prepared_document.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "contract/private_block.h"
#include "document/program.h"

namespace vezel4::document {
namespace {

// The privacy a refused document of vezel4-print would have lost: its passwords are not sent
// another way.
constexpr std::string_view kNotPrivately =
    ": the job's passwords cannot travel in it privately, and are never sent as job options";

std::string why(int error) { return std::strerror(error); }

// Reads into `buffer` until it is full or the input ends; the number of bytes read, or the errno.
Expected<std::size_t, int> readFully(int fd, std::span<char> buffer) noexcept {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Unexpected{errno};
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

// What a document's head says of it: its kind, the place of a block in it, and whether a line
// of a private block stands in it already.
struct DocumentHead {
  DocumentKind kind = DocumentKind::kOther;
  std::optional<contract::BlockPlace> place;
  bool carriesBlock = false;
};

// The head of the document in `fd`, its first contract::kMaxPrivateHeader bytes, where the filter
// looks for blocks (read with pread: the file's offset stays), and enough more to see a block
// line that begins within them; the errno when they cannot be read.
Expected<DocumentHead, int> examine(int fd) {
  std::string head(contract::kMaxPrivateHeader + contract::kPrivateLinePrefix.size(), '\0');
  std::size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t got =
        ::pread(fd, head.data() + filled, head.size() - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Unexpected{errno};
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  const std::string_view bytes{head.data(), filled};
  const bool more = filled > contract::kMaxPrivateHeader;
  return DocumentHead{
      documentKind(bytes),
      contract::privateBlockPlace(bytes.substr(0, contract::kMaxPrivateHeader), more),
      contract::findPrivateBlockLine(bytes) < contract::kMaxPrivateHeader};
}

Refusal noPlace(std::string message) { return {Refusal::Kind::kNoPlace, std::move(message)}; }

// Why a document that carries a private block already is refused. A second block would go in
// before it: the filter would take the new one and leave the old one's lines out, so the
// document printed would not be the one meant, and the old password texts would travel again.
Refusal alreadyPrepared(const std::string& path) {
  const std::string_view prefix =
      contract::kPrivateLinePrefix.substr(0, contract::kPrivateLinePrefix.size() - 1);
  return {Refusal::Kind::kCarriesBlock,
          path + " already carries a private block (a line beginning \"" + std::string{prefix} +
              "\" within its first " + std::to_string(contract::kMaxPrivateHeader) +
              " bytes): use the document it was prepared from"};
}

// Why a document of `kind` without a place for the block is refused, for `purpose`.
Refusal refusalOf(DocumentKind kind, const std::string& path, Purpose purpose) {
  const bool print = purpose == Purpose::kPrint;
  switch (kind) {
    case DocumentKind::kDscPostScript:
      return noPlace(path + " has a first line longer than " +
                     std::to_string(contract::kMaxPrivateLine) +
                     " bytes, or header comments longer than " +
                     std::to_string(contract::kMaxPrivateHeaderWritten) +
                     (print ? std::string{kNotPrivately} : std::string{}));
    case DocumentKind::kPdf:
      return noPlace(path +
                     " is PDF: turn it into PostScript first (pdftops -level3 -origpagesizes " +
                     path + " FILE.ps) and prepare that");
    case DocumentKind::kPostScript:
      if (print) {
        return noPlace(
            path +
            " is PostScript without DSC comments (its first line does not begin \"%!PS-Adobe-\")" +
            std::string{kNotPrivately});
      }
      break;
    case DocumentKind::kOther:
      if (print)
        return noPlace(path + " is neither PostScript nor PDF" + std::string{kNotPrivately});
      break;
  }
  return noPlace(
      path +
      " is not PostScript with DSC comments (its first line does not begin \"%!PS-Adobe-\"): "
      "CUPS would not hand the passwords to the filter");
}

// The PostScript that pdftops makes of the PDF file `path`, in an unnamed temporary file read
// from its start.
Expected<File, Refusal> convertPdf(const std::string& path) {
  const auto cannot = [](std::string message) {
    return Unexpected{Refusal{Refusal::Kind::kCannotConvert, std::move(message)}};
  };
  File converted{std::tmpfile()};
  if (converted == nullptr) {
    return cannot("cannot make a temporary file for the PostScript of a PDF document: " +
                  why(errno));
  }
  const Expected<int, std::string> status =
      runProgram({.program = "pdftops",
                  .arguments = {"pdftops", "-level3", "-origpagesizes", path, "-"},
                  .environment = std::nullopt,
                  .output = fileno(converted.get()),
                  .input = nullptr});
  if (!status) {
    return cannot(status.error() +
                  " (a PDF document is turned into PostScript by pdftops, of poppler-utils, for a "
                  "job with passwords)");
  }
  if (*status != 0) {
    return cannot("pdftops could not turn " + path + " into PostScript (status " +
                  std::to_string(*status) + ")");
  }
  std::rewind(converted.get());
  return converted;
}

// What goes in at the block's place: the block, after the end line of header comments that end
// without one, after the line end of a last header line that has none.
std::string insertion(const contract::BlockPlace& place, std::string_view block) {
  std::string text;
  if (place.closeLine) text = "\n";
  if (place.addEndComments) text += "%%EndComments\n";
  text += block;
  return text;
}

}  // namespace

DocumentKind documentKind(std::string_view head) noexcept {
  if (contract::opensDscPostScript(head)) return DocumentKind::kDscPostScript;
  if (head.starts_with("%!")) return DocumentKind::kPostScript;
  if (head.starts_with("%PDF-")) return DocumentKind::kPdf;
  return DocumentKind::kOther;
}

Expected<PreparedDocument, Refusal> PreparedDocument::open(const std::string& path,
                                                           Purpose purpose) {
  File file{std::fopen(path.c_str(), "rb")};
  if (file == nullptr)
    return Unexpected{
        Refusal{Refusal::Kind::kCannotOpen, "cannot open " + path + ": " + why(errno)}};
  if (purpose == Purpose::kAsItIs) return PreparedDocument{std::move(file), path, purpose};

  const Expected<DocumentHead, int> head = examine(fileno(file.get()));
  if (!head)
    return Unexpected{
        Refusal{Refusal::Kind::kCannotRead, "cannot read " + path + ": " + why(head.error())}};
  if (head->carriesBlock) return Unexpected{alreadyPrepared(path)};
  if (head->place) return PreparedDocument{std::move(file), path, purpose};
  if (head->kind == DocumentKind::kPdf && purpose == Purpose::kPrint) {
    Expected<File, Refusal> converted = convertPdf(path);
    if (!converted) return Unexpected{std::move(converted).error()};
    return PreparedDocument{*std::move(converted), path, purpose};
  }
  return Unexpected{refusalOf(head->kind, path, purpose)};
}

Expected<void, WriteFailure> PreparedDocument::write(std::string_view block,
                                                     const cupsapi::DocumentWriter& write) const {
  const int fd = fileno(file_.get());
  const auto cannotRead = [&](int error) {
    return Unexpected{
        WriteFailure{WriteFailure::Kind::kCannotRead, "cannot read " + path_ + ": " + why(error)}};
  };
  const auto writerFailed = [] {
    return Unexpected{WriteFailure{WriteFailure::Kind::kWriterFailed, {}}};
  };
  std::string buffer(contract::kMaxPrivateHeader, '\0');
  const std::span<char> whole{buffer.data(), buffer.size()};
  Expected<std::size_t, int> got = readFully(fd, whole);
  if (!got) return cannotRead(got.error());
  if (!block.empty()) {
    const std::size_t head = *got;
    const auto place = contract::privateBlockPlace({buffer.data(), head}, head == buffer.size());
    if (!place) {
      return Unexpected{WriteFailure{WriteFailure::Kind::kNoPlace,
                                     "the job's passwords cannot go into " + path_}};
    }
    const std::string inserted = insertion(*place, block);
    if (!write({buffer.data(), place->offset}) || !write({inserted.data(), inserted.size()}) ||
        !write({buffer.data() + place->offset, head - place->offset})) {
      return writerFailed();
    }
    got = readFully(fd, whole);
  }
  while (true) {
    if (!got) return cannotRead(got.error());
    if (*got == 0) return {};
    if (!write({buffer.data(), *got})) return writerFailed();
    got = readFully(fd, whole);
  }
}

cupsapi::DocumentSource PreparedDocument::source(std::string_view block) const {
  return [this, block](const cupsapi::DocumentWriter& writer) -> Expected<void, std::string> {
    Expected<void, WriteFailure> written = write(block, writer);
    if (!written) return Unexpected{std::move(written).error().message};
    return {};
  };
}

Expected<std::string, int> newPrivateToken() {
  std::array<unsigned char, contract::kPrivateTokenBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Unexpected{errno};
    if (got == 0) return Unexpected{EIO};
    filled += static_cast<std::size_t>(got);
  }
  constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kDigits[b >> 4U];
    token += kDigits[b & 0x0FU];
  }
  return token;
}

}  // namespace vezel4::document
