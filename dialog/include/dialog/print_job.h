#pragma once
// Printing through CUPS from the dialog: the queues that are this printer's, the job's name, and
// the job sent with the dialog's job options, its passwords kept out of what other users can
// read. The CUPS server is the client library's default (CUPS_SERVER, ~/.cups/client.conf, the
// local scheduler).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/print_dialog.h"
#include "result/expected.h"

namespace vezel4::dialog {

// The server's queues whose PPD is this product's (its *ModelName is
// contract::kProductModelName), by name. Each queue's PPD is fetched and read; a queue without a
// PPD, or one whose PPD cannot be fetched, is not listed. Empty when there is no server.
[[nodiscard]] std::vector<std::string> productQueues();

// The job's name: `title` when given, else the file name (without its folder) of `document`,
// else none.
[[nodiscard]] std::optional<std::string> jobName(const std::optional<std::string>& title,
                                                 const std::optional<std::string>& document);

// A job as it goes to the spooler, or to the filter. Its passwords, the non-empty values of the
// password keys (contract::kPasswordKeys), leave its job options, which every user can read from
// the spooler and from the command lines of the filters, for a private block
// (contract/private_block.h) that goes into its document after the document's header comments
// (document::PreparedDocument), under a fresh token that the options carry in their place.
struct SpoolerJob {
  OptionList options;
  std::string privateBlock;  // empty for a job without passwords, whose options stay as they are
};
// The reason, when the job has passwords and no token can be made.
[[nodiscard]] Expected<SpoolerJob, std::string> spoolerJob(const OptionList& options);

// Prints the file `document` to `queue` as one job named `name` (empty for none) with `options`,
// its passwords in its document (spoolerJob, document::PreparedDocument). The job's number, or
// the message for the user ("CUPS refused the job: …" when the server did).
[[nodiscard]] Expected<int, std::string> submitJob(const std::string& queue,
                                                   const std::string& document,
                                                   const std::string& name,
                                                   const OptionList& options);

// What lp says of a job it queued: "request id is QUEUE-N (1 file(s))".
[[nodiscard]] std::string requestIdText(std::string_view queue, int jobId);

}  // namespace vezel4::dialog
