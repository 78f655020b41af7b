#include "dialog/print_job.h"

#include <cstring>
#include <filesystem>

#include "contract/job_options.h"
#include "contract/private_block.h"
#include "contract/product.h"
#include "cupsapi/options.h"
#include "cupsapi/ppd.h"
#include "cupsapi/queue.h"
#include "document/prepared_document.h"

namespace vezel4::dialog {
namespace {

std::string fileName(const std::string& path) {
  return std::filesystem::path{path}.filename().string();
}

}  // namespace

std::vector<std::string> productQueues() {
  std::vector<std::string> queues;
  for (std::string& queue : cupsapi::queueNames()) {
    const Expected<cupsapi::QueuePpd, std::string> fetched = cupsapi::fetchQueuePpd(queue);
    if (!fetched) continue;
    const cupsapi::PpdFile ppd = cupsapi::openPpd(fetched->path().c_str());
    if (ppd != nullptr && ppd->modelname != nullptr &&
        ppd->modelname == contract::kProductModelName) {
      queues.push_back(std::move(queue));
    }
  }
  return queues;
}

std::optional<std::string> jobName(const std::optional<std::string>& title,
                                   const std::optional<std::string>& document) {
  if (title) return title;
  if (document) return fileName(*document);
  return std::nullopt;
}

Expected<SpoolerJob, std::string> spoolerJob(const OptionList& options) {
  SpoolerJob job;
  contract::PrivateValues passwords;
  for (const auto& option : options) {
    if (contract::isEncodedPasswordKey(option.first) && !option.second.empty()) {
      passwords.push_back(option);
    } else {
      job.options.push_back(option);
    }
  }
  if (passwords.empty()) return job;
  const Expected<std::string, int> token = document::newPrivateToken();
  if (!token) {
    return Unexpected{std::string{"cannot make the token of the job's private values: "} +
                      std::strerror(token.error())};
  }
  Expected<std::string, std::string> block = contract::privateBlock(*token, passwords);
  if (!block)
    return Unexpected{std::string{"the job's passwords cannot be written into its document"}};
  job.options.emplace_back(contract::kPrivateToken, *token);
  job.privateBlock = *std::move(block);
  return job;
}

Expected<int, std::string> submitJob(const std::string& queue, const std::string& document,
                                     const std::string& name, const OptionList& options) {
  const Expected<SpoolerJob, std::string> job = spoolerJob(options);
  if (!job) return Unexpected{job.error()};
  const auto purpose =
      job->privateBlock.empty() ? document::Purpose::kAsItIs : document::Purpose::kPrint;
  const Expected<document::PreparedDocument, document::Refusal> file =
      document::PreparedDocument::open(document, purpose);
  if (!file) return Unexpected{file.error().message};
  cupsapi::JobOptions jobOptions;
  jobOptions.add(job->options);
  Expected<int, cupsapi::PrintFailure> printed = cupsapi::printDocument(
      queue, name, fileName(document), file->format(), jobOptions, file->source(job->privateBlock));
  if (!printed) {
    cupsapi::PrintFailure failure = std::move(printed).error();
    return Unexpected{failure.byServer ? "CUPS refused the job: " + failure.message
                                       : std::move(failure.message)};
  }
  return *printed;
}

// Queue1 and job 12 give "request id is Queue1-12 (1 file(s))".
std::string requestIdText(std::string_view queue, int jobId) {
  return "request id is " + std::string{queue} + '-' + std::to_string(jobId) + " (1 file(s))";
}

}  // namespace vezel4::dialog
