#include "dialog/print_job.h"

#include <filesystem>

#include "contract/product.h"
#include "cupsapi/options.h"
#include "cupsapi/ppd.h"
#include "cupsapi/queue.h"

namespace vezel4::dialog {

std::vector<std::string> productQueues() {
  std::vector<std::string> queues;
  for (std::string& queue : cupsapi::queueNames()) {
    const cupsapi::QueuePpdResult fetched = cupsapi::fetchQueuePpd(queue);
    if (!fetched.ppd) continue;
    const cupsapi::PpdFile ppd = cupsapi::openPpd(fetched.ppd->path().c_str());
    if (ppd != nullptr && ppd->modelname != nullptr && ppd->modelname == contract::kProductModelName) {
      queues.push_back(std::move(queue));
    }
  }
  return queues;
}

std::optional<std::string> jobName(const std::optional<std::string>& title,
                                   const std::optional<std::string>& document) {
  if (title) return title;
  if (document) return std::filesystem::path{*document}.filename().string();
  return std::nullopt;
}

SubmittedJob submitJob(const std::string& queue, const std::string& document,
                       const std::string& name, const OptionList& options) {
  cupsapi::JobOptions jobOptions;
  jobOptions.add(options);
  const cupsapi::PrintResult printed = cupsapi::printFile(queue, document, name, jobOptions);
  return {printed.jobId, printed.error};
}

std::string requestIdText(std::string_view queue, int jobId) {
  return "request id is " + std::string{queue} + '-' + std::to_string(jobId) + " (1 file(s))";
}

}  // namespace vezel4::dialog
