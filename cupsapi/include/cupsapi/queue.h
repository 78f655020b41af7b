#pragma once
// A CUPS queue as a print client sees it: its PPD, fetched from the server, and jobs printed to it.
// The server is the client library's default (the CUPS_SERVER variable, ~/.cups/client.conf, the
// local scheduler).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cupsapi/options.h"

namespace vezel4::cupsapi {

// A PPD that the server handed out for a queue, kept in a temporary file that goes away with the
// object. Move-only.
class QueuePpd {
 public:
  QueuePpd() noexcept = default;
  explicit QueuePpd(std::string path) noexcept : path_(std::move(path)) {}
  QueuePpd(const QueuePpd&) = delete;
  QueuePpd& operator=(const QueuePpd&) = delete;
  QueuePpd(QueuePpd&& other) noexcept;
  QueuePpd& operator=(QueuePpd&& other) noexcept;
  ~QueuePpd();

  // The temporary file's path; empty for none.
  [[nodiscard]] const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
};

// The names of the server's queues (cupsGetDests2: its printers and classes, without the
// instances lpoptions adds), by name; empty when there is no server.
[[nodiscard]] std::vector<std::string> queueNames();

// The PPD of `queue` (cupsGetPPD2); the reason, as the client library words it, when there is
// none (no such queue, a queue without a PPD, no server).
struct QueuePpdResult {
  std::optional<QueuePpd> ppd;
  std::string error;
};
[[nodiscard]] QueuePpdResult fetchQueuePpd(const std::string& queue);

// Prints the file at `path` to `queue` as one job named `title` with `options` (cupsPrintFile2;
// the server finds the document's format). The job's number, or 0 and the server's reason.
struct PrintResult {
  int jobId = 0;
  std::string error;
};
[[nodiscard]] PrintResult printFile(const std::string& queue, const std::string& path,
                                    const std::string& title, const JobOptions& options);

}  // namespace vezel4::cupsapi
