#pragma once
// Printing through CUPS from the dialog: the queues that are this printer's, the job's name, and
// the job sent with the dialog's job options, its passwords kept out of what other users can
// read. The CUPS server is the client library's default (CUPS_SERVER, ~/.cups/client.conf, the
// local scheduler).

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cupsapi/queue.h"
#include "dialog/print_dialog.h"

namespace vezel4::dialog {

// The server's queues whose PPD is this product's (its *ModelName is
// contract::kProductModelName), by name. Each queue's PPD is fetched and read; a queue without a PPD, or one whose PPD cannot be
// fetched, is not listed. Empty when there is no server.
[[nodiscard]] std::vector<std::string> productQueues();

// The job's name: `title` when given, else the file name (without its folder) of `document`,
// else none.
[[nodiscard]] std::optional<std::string> jobName(const std::optional<std::string>& title,
                                                 const std::optional<std::string>& document);

// A job as it goes to the spooler, or to the filter. Its passwords, the non-empty values of the
// password keys (contract::kPasswordKeys), leave its job options, which every user can read from the
// spooler and from the command lines of the filters, for a private block that goes into its
// document (codec/private_values.h), under a fresh token that the options carry in their place.
struct SpoolerJob {
  OptionList options;
  std::string privateBlock;  // empty for a job without passwords, whose options stay as they are
};
// Nothing, with the reason in *error, when the job has passwords and no token can be made.
[[nodiscard]] std::optional<SpoolerJob> spoolerJob(const OptionList& options, std::string* error);

// The document of a job, open for reading, and what it is sent as.
class JobDocument {
 public:
  // Opens `path` for a job with `privateBlock` (empty for none). With a block: PostScript with
  // DSC comments as it is; a PDF file as the PostScript that pdftops (poppler-utils) makes of it,
  // each page its own size, in an unnamed temporary file; any other document is refused, since
  // the block would not reach the filter in it (CUPS wraps PostScript without DSC comments in its
  // own, and turns other formats into PostScript with filters of its own). Without a block, the
  // file as it is. Nothing, with the reason in *error, when the file cannot be read or converted,
  // or is refused.
  [[nodiscard]] static std::optional<JobDocument> open(const std::string& path,
                                                       std::string privateBlock,
                                                       std::string* error);

  // Hands the whole document, its block put in after the first line, to `write`; false, with the
  // reason in *error when the document could not be read, or when `write` said false. Once only.
  bool write(const cupsapi::DocumentWriter& write, std::string* error) const;
  // write as a document source.
  [[nodiscard]] cupsapi::DocumentSource source() const;
  // The document's MIME type as it is sent: PostScript for a document with a block (whatever the
  // file's name says: CUPS types a file by its name, too), else empty for the server to find.
  [[nodiscard]] std::string_view format() const noexcept {
    return privateBlock_.empty() ? std::string_view{} : std::string_view{"application/postscript"};
  }

 private:
  using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  JobDocument(File file, std::string path, std::string privateBlock) noexcept
      : file_(std::move(file)), path_(std::move(path)), privateBlock_(std::move(privateBlock)) {}

  File file_;
  std::string path_;
  std::string privateBlock_;
};

// Prints the file `document` to `queue` as one job named `name` (empty for none) with `options`,
// its passwords in its document (spoolerJob, JobDocument). The job's number, or 0 and the message
// for the user ("CUPS refused the job: …" when the server did).
struct SubmittedJob {
  int jobId = 0;
  std::string error;
};
[[nodiscard]] SubmittedJob submitJob(const std::string& queue, const std::string& document,
                                     const std::string& name, const OptionList& options);

// What lp says of a job it queued: "request id is QUEUE-N (1 file(s))".
[[nodiscard]] std::string requestIdText(std::string_view queue, int jobId);

}  // namespace vezel4::dialog
