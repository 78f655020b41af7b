#include "cupsapi/queue.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "codec/utf8.h"

// cupsGetPPD2 belongs to the deprecated PPD API; this adapter is the only user of it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vezel4::cupsapi {

QueuePpd::QueuePpd(QueuePpd&& other) noexcept : path_(std::exchange(other.path_, {})) {}

QueuePpd& QueuePpd::operator=(QueuePpd&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

QueuePpd::~QueuePpd() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

namespace {

// How long a connection to the server may take to be made.
constexpr int kConnectMilliseconds = 30'000;

// A connection to the print server, closed with the object.
struct HttpClose {
  void operator()(http_t* http) const noexcept { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

// The errno of a connection to `address`, or 0 when it is made (and closed at once).
int connectionError(const http_addr_t& address) {
  const int fd = ::socket(address.addr.sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  int error = 0;
  if (::connect(fd, &address.addr, static_cast<socklen_t>(httpAddrLength(&address))) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd waiting{fd, POLLOUT, 0};
      const int ready = ::poll(&waiting, 1, kConnectMilliseconds);
      socklen_t length = sizeof error;
      if (ready == 0) {
        error = ETIMEDOUT;
      } else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
      }
    }
  }
  ::close(fd);
  return error;
}

// Why the server takes no connection, as the system says it; empty when it takes one now.
std::string connectionFailure() {
  const std::string port = std::to_string(ippPort());
  http_addrlist_t* addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, port.c_str());
  if (addresses == nullptr) return cupsLastErrorString();  // the resolver's message for the name
  int error = 0;
  for (const http_addrlist_t* address = addresses; address != nullptr; address = address->next) {
    error = connectionError(address->addr);
    if (error == 0) break;
  }
  httpAddrFreeList(addresses);
  return error != 0 ? std::strerror(error) : std::string{};
}

std::string unreachable(std::string reason) {
  return "cannot reach the print server " + serverName() + ": " + std::move(reason);
}

// A connection to the server, or why there is none (serverUnreachable's words).
Expected<Connection, std::string> connectToServer() {
  Connection http{httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               kConnectMilliseconds, nullptr)};
  if (http != nullptr) return http;
  std::string reason = connectionFailure();
  return Unexpected{
      unreachable(reason.empty() ? std::string{cupsLastErrorString()} : std::move(reason))};
}

// Whether a request over `http` failed because the connection did, not by the server's answer.
bool connectionLost(http_t* http) { return httpError(http) != 0 || httpGetFd(http) < 0; }

// The message for a server that went away while `doing`: why it takes no connection now, or,
// when it does again, what broke the connection.
std::string wentAway(http_t* http, std::string_view doing) {
  std::string reason = connectionFailure();
  if (reason.empty())
    reason = httpError(http) != 0 ? std::strerror(httpError(http)) : cupsLastErrorString();
  return "the print server " + serverName() + " went away " + std::string{doing} + ": " + reason;
}

}  // namespace

std::string serverName() {
  const std::string server = cupsServer();
  if (server.starts_with('/')) return server;
  return server + ":" + std::to_string(ippPort());
}

std::optional<std::string> serverUnreachable() {
  const Expected<Connection, std::string> http = connectToServer();
  if (!http) return http.error();
  return std::nullopt;
}

std::vector<std::string> queueNames() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance == nullptr && dests[i].name != nullptr) names.emplace_back(dests[i].name);
  }
  cupsFreeDests(count, dests);
  return names;
}

Expected<QueuePpd, std::string> fetchQueuePpd(const std::string& queue) {
  const Expected<Connection, std::string> http = connectToServer();
  if (!http) return Unexpected{http.error()};
  // The name of a temporary file of the client library's (static storage): ours to remove.
  const char* path = cupsGetPPD2(http->get(), queue.c_str());
  if (path == nullptr) {
    if (connectionLost(http->get()))
      return Unexpected{wentAway(http->get(), "while it sent the PPD")};
    return Unexpected{std::string{cupsLastErrorString()}};
  }
  return QueuePpd{path};
}

namespace {

// An IPP request or response, deleted with the object.
struct IppDelete {
  void operator()(ipp_t* ipp) const noexcept { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

std::string cutName(std::string_view name) {
  return std::string{codec::truncateUtf8(name, kMaxIppName)};
}

// The Create-Job request of printDocument; the reason when an option is longer than any IPP
// string may be.
Expected<IppMessage, std::string> createJobRequest(const std::string& queue, std::string_view title,
                                                   const JobOptions& options) {
  // The client library makes a name of every value of an option it does not know; one too long
  // for a name goes as a text instead, among the job's attributes.
  JobOptions fitting;
  std::vector<const cups_option_t*> texts;
  for (const cups_option_t& option : options.all()) {
    const std::size_t length = std::string_view{option.value}.size();
    if (length > kMaxIppText) {
      return Unexpected{"the job option " + std::string{option.name} + " is " +
                        std::to_string(length) + " bytes long, more than the " +
                        std::to_string(kMaxIppText) + " an IPP text value holds"};
    }
    if (length > kMaxIppName) {
      texts.push_back(&option);
    } else {
      fitting.add(option.name, option.value);
    }
  }
  IppMessage request{ippNewRequest(IPP_OP_CREATE_JOB)};
  char uri[HTTP_MAX_URI];
  // The URI the client library's own Create-Job names a local queue by (no port).
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               cutName(title).c_str());
  cupsEncodeOptions2(request.get(), fitting.count(), fitting.data(), IPP_TAG_OPERATION);
  cupsEncodeOptions2(request.get(), fitting.count(), fitting.data(), IPP_TAG_JOB);
  for (const cups_option_t* option : texts) {
    ippAddString(request.get(), IPP_TAG_JOB, IPP_TAG_TEXT, option->name, nullptr, option->value);
  }
  cupsEncodeOptions2(request.get(), fitting.count(), fitting.data(), IPP_TAG_SUBSCRIPTION);
  return request;
}

}  // namespace

Expected<int, PrintFailure> printDocument(const std::string& queue, std::string_view title,
                                          std::string_view documentName, std::string_view format,
                                          const JobOptions& options, const DocumentSource& source) {
  Expected<IppMessage, std::string> request = createJobRequest(queue, title, options);
  if (!request) return Unexpected{PrintFailure{std::move(request).error(), false}};
  const Expected<Connection, std::string> connection = connectToServer();
  if (!connection) return Unexpected{PrintFailure{connection.error(), false}};
  http_t* const http = connection->get();
  const auto lost = [http] {
    return Unexpected{PrintFailure{wentAway(http, "while the job was sent"), false}};
  };
  const std::string resource = "/printers/" + queue;
  const IppMessage response{cupsDoRequest(http, request->release(), resource.c_str())};
  if (response == nullptr && connectionLost(http)) return lost();
  ipp_attribute_t* id =
      response ? ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING || id == nullptr) {
    return Unexpected{PrintFailure{cupsLastErrorString(), true}};
  }
  const int jobId = ippGetInteger(id, 0);
  // A job the server took without its document: cancelled, should the server answer again.
  const auto lostWithJob = [&] {
    auto failure = lost();
    cupsCancelJob2(http, queue.c_str(), jobId, 0);
    return failure;
  };

  const std::string name = cutName(documentName);
  const std::string mimeType = format.empty() ? CUPS_FORMAT_AUTO : std::string{format};
  if (const http_status_t started =
          cupsStartDocument(http, queue.c_str(), jobId, name.c_str(), mimeType.c_str(), 1);
      started != HTTP_STATUS_CONTINUE) {
    if (started == HTTP_STATUS_ERROR || connectionLost(http)) return lostWithJob();
    std::string error = cupsLastErrorString();
    cupsCancelJob2(http, queue.c_str(), jobId, 0);
    return Unexpected{PrintFailure{std::move(error), true}};
  }
  const Expected<void, std::string> sent = source([http](std::span<const char> bytes) {
    return cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  });
  const bool finished = cupsFinishDocument(http, queue.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (!sent || !finished) {
    std::string error = sent ? std::string{} : sent.error();
    if (error.empty() && connectionLost(http)) return lostWithJob();
    const bool byServer = error.empty();
    if (byServer) error = cupsLastErrorString();
    cupsCancelJob2(http, queue.c_str(), jobId, 0);
    return Unexpected{PrintFailure{std::move(error), byServer}};
  }
  return jobId;
}

}  // namespace vezel4::cupsapi
