#include "cupsapi/queue.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <utility>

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

PrintResult printFile(const std::string& queue, const std::string& path, const std::string& title,
                      const JobOptions& options) {
  const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), path.c_str(), title.c_str(),
                                options.count(), options.data());
  if (id == 0) return {0, cupsLastErrorString()};
  return {id, {}};
}

}  // namespace vezel4::cupsapi
