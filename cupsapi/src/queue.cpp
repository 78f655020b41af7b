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

QueuePpdResult fetchQueuePpd(const std::string& queue) {
  // The name of a temporary file of the client library's (static storage): ours to remove.
  const char* path = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.c_str());
  if (path == nullptr) return {std::nullopt, cupsLastErrorString()};
  return {QueuePpd{path}, {}};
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

bool isStringSyntax(ipp_tag_t tag) noexcept {
  return tag == IPP_TAG_NAME || tag == IPP_TAG_NAMELANG || tag == IPP_TAG_TEXT ||
         tag == IPP_TAG_TEXTLANG;
}

// Makes every name value of `request` longer than a name may be a text; the reason when a value
// is longer than a text may be.
std::optional<std::string> keepWithinSyntax(ipp_t* request) {
  std::vector<ipp_attribute_t*> longNames;
  for (ipp_attribute_t* attribute = ippFirstAttribute(request); attribute != nullptr;
       attribute = ippNextAttribute(request)) {
    const ipp_tag_t tag = ippGetValueTag(attribute);
    if (!isStringSyntax(tag)) continue;
    for (int i = 0; i < ippGetCount(attribute); ++i) {
      const char* value = ippGetString(attribute, i, nullptr);
      const std::size_t length = value != nullptr ? std::string_view{value}.size() : 0;
      if (length > kMaxIppText) {
        return "the job option " + std::string{ippGetName(attribute)} + " is " +
               std::to_string(length) + " bytes long, more than the " +
               std::to_string(kMaxIppText) + " an IPP text value holds";
      }
      if (tag == IPP_TAG_NAME && length > kMaxIppName) {
        longNames.push_back(attribute);
        break;
      }
    }
  }
  for (ipp_attribute_t* attribute : longNames) ippSetValueTag(request, &attribute, IPP_TAG_TEXT);
  return std::nullopt;
}

// The Create-Job request of printDocument.
IppMessage createJobRequest(const std::string& queue, std::string_view title,
                            const JobOptions& options) {
  IppMessage request{ippNewRequest(IPP_OP_CREATE_JOB)};
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               cutName(title).c_str());
  for (const ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB, IPP_TAG_SUBSCRIPTION}) {
    cupsEncodeOptions2(request.get(), options.count(), options.data(), group);
  }
  return request;
}

}  // namespace

PrintResult printDocument(const std::string& queue, std::string_view title,
                          std::string_view documentName, const JobOptions& options,
                          const DocumentSource& source) {
  IppMessage request = createJobRequest(queue, title, options);
  if (auto tooLong = keepWithinSyntax(request.get())) return {0, std::move(*tooLong)};
  const std::string resource = "/printers/" + queue;
  const IppMessage response{cupsDoRequest(CUPS_HTTP_DEFAULT, request.release(), resource.c_str())};
  ipp_attribute_t* id =
      response ? ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING || id == nullptr) {
    return {0, cupsLastErrorString(), true};
  }
  const int jobId = ippGetInteger(id, 0);

  const std::string name = cutName(documentName);
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), jobId, name.c_str(), CUPS_FORMAT_AUTO,
                        1) != HTTP_STATUS_CONTINUE) {
    std::string error = cupsLastErrorString();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), jobId, 0);
    return {0, std::move(error), true};
  }
  std::string error;
  const bool sent = source(
      [](std::span<const char> bytes) {
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) ==
               HTTP_STATUS_CONTINUE;
      },
      &error);
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (!sent || !finished) {
    const bool byServer = error.empty();
    if (byServer) error = cupsLastErrorString();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), jobId, 0);
    return {0, std::move(error), byServer};
  }
  return {jobId, {}};
}

}  // namespace vezel4::cupsapi
