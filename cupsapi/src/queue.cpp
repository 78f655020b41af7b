#include "cupsapi/queue.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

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
  // The name of a temporary file of the client library's (static storage): ours to remove.
  const char* path = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.c_str());
  if (path == nullptr) return Unexpected{std::string{cupsLastErrorString()}};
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
      return Unexpected{"the job option " + std::string{option.name} + " is " + std::to_string(length) +
                        " bytes long, more than the " + std::to_string(kMaxIppText) +
                        " an IPP text value holds"};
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
  const std::string resource = "/printers/" + queue;
  const IppMessage response{cupsDoRequest(CUPS_HTTP_DEFAULT, request->release(), resource.c_str())};
  ipp_attribute_t* id =
      response ? ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING || id == nullptr) {
    return Unexpected{PrintFailure{cupsLastErrorString(), true}};
  }
  const int jobId = ippGetInteger(id, 0);

  const std::string name = cutName(documentName);
  const std::string mimeType = format.empty() ? CUPS_FORMAT_AUTO : std::string{format};
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), jobId, name.c_str(), mimeType.c_str(),
                        1) != HTTP_STATUS_CONTINUE) {
    std::string error = cupsLastErrorString();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), jobId, 0);
    return Unexpected{PrintFailure{std::move(error), true}};
  }
  const Expected<void, std::string> sent = source([](std::span<const char> bytes) {
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  });
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (!sent || !finished) {
    std::string error = sent ? std::string{} : sent.error();
    const bool byServer = error.empty();
    if (byServer) error = cupsLastErrorString();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), jobId, 0);
    return Unexpected{PrintFailure{std::move(error), byServer}};
  }
  return jobId;
}

}  // namespace vezel4::cupsapi
