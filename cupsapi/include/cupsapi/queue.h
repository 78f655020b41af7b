#pragma once
// A CUPS queue as a print client sees it: its PPD, fetched from the server, and jobs printed to it.
// The server is the client library's default (the CUPS_SERVER variable, ~/.cups/client.conf, the
// local scheduler).

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cupsapi/options.h"
#include "result/expected.h"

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

// The print server as messages name it: the path of its local socket, or HOST:PORT.
[[nodiscard]] std::string serverName();

// Nothing when the print server answers a connection; else why not, naming it: "cannot reach the
// print server SERVER: REASON", the reason as the system gives it ("No such file or directory",
// "Connection refused", the resolver's message for an unknown name). The client library reports
// every failed connection as "Host is down", so the reason comes from a connection of this
// function's own to the server's addresses.
[[nodiscard]] std::optional<std::string> serverUnreachable();

// The names of the server's queues (cupsGetDests2: its printers and classes, without the
// instances lpoptions adds), by name; empty when there is no server.
[[nodiscard]] std::vector<std::string> queueNames();

// The PPD of `queue` (cupsGetPPD2); the reason when there is none: the server's, as the client
// library words it (no such queue, a queue without a PPD), or that the server cannot be reached
// or went away, as serverUnreachable words it.
[[nodiscard]] Expected<QueuePpd, std::string> fetchQueuePpd(const std::string& queue);

// Receives a document's bytes in order; false stops the sending.
using DocumentWriter = std::function<bool(std::span<const char>)>;
// Hands the whole document to `write`; the reason when it could not: the document's (it could not
// be read), or empty when `write` said false.
using DocumentSource = std::function<Expected<void, std::string>(const DocumentWriter& write)>;

// IPP's longest name value and text value, in bytes.
inline constexpr std::size_t kMaxIppName = 255;
inline constexpr std::size_t kMaxIppText = 1023;

// Prints one document to `queue` as a job named `title` with `options`, as the client library
// prints a file: Create-Job with the options as job attributes, then Send-Document named
// `documentName` in `format` (a MIME type; empty: the server finds the document's format) with
// the bytes `source` writes. Every
// attribute keeps within its IPP syntax: the job's and the document's names are cut to
// kMaxIppName bytes at a UTF-8 character boundary, an option longer than kMaxIppName bytes goes
// as a text (the client library would make a name of it), and an option longer than kMaxIppText
// bytes is refused before anything is sent. A job whose document could not be sent whole is cancelled.
// The job's number, or why there is none: the server's reason (`byServer`), a too long option's,
// the one `source` gave, or that the server cannot be reached ("cannot reach the print server
// SERVER: REASON") or went away before it answered ("the print server SERVER went away while the
// job was sent: REASON").
struct PrintFailure {
  std::string message;
  bool byServer = false;
};
[[nodiscard]] Expected<int, PrintFailure> printDocument(
    const std::string& queue, std::string_view title, std::string_view documentName,
    std::string_view format, const JobOptions& options, const DocumentSource& source);

}  // namespace vezel4::cupsapi
