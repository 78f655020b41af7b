#pragma once
// Printing through CUPS from the dialog: the queues that are this printer's, the job's name, and
// the job sent with the dialog's job options. The CUPS server is the client library's default
// (CUPS_SERVER, ~/.cups/client.conf, the local scheduler).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Prints the file `document` to `queue` as one job named `name` (empty for none) with `options`
// (the server finds the document's format). The job's number, or 0 and the server's reason.
struct SubmittedJob {
  int jobId = 0;
  std::string error;
};
[[nodiscard]] SubmittedJob submitJob(const std::string& queue, const std::string& document,
                                     const std::string& name, const OptionList& options);

// What lp says of a job it queued: "request id is QUEUE-N (1 file(s))".
[[nodiscard]] std::string requestIdText(std::string_view queue, int jobId);

}  // namespace vezel4::dialog
