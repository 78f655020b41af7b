#include "dialog/print_job.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "codec/private_values.h"
#include "contract/job_options.h"
#include "contract/product.h"
#include "cupsapi/options.h"
#include "cupsapi/ppd.h"
#include "dialog/filter_run.h"

namespace vezel4::dialog {
namespace {

// An open file that closes itself (the type of JobDocument's file).
using OpenFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string fileName(const std::string& path) { return std::filesystem::path{path}.filename().string(); }

// The PostScript that pdftops makes of the PDF file `path`, in an unnamed temporary file read
// from its start; null, with the reason in *error, when it cannot.
OpenFile convertPdf(const std::string& path, std::string* error) {
  OpenFile converted{std::tmpfile(), &std::fclose};
  if (converted == nullptr) {
    *error = std::string{"cannot make a temporary file for the PostScript of a PDF document: "} +
             std::strerror(errno);
    return converted;
  }
  std::string failure;
  const int status = runProgram({.program = "pdftops",
                                 .arguments = {"pdftops", "-level3", "-origpagesizes", path, "-"},
                                 .environment = std::nullopt,
                                 .output = fileno(converted.get()),
                                 .input = nullptr},
                                &failure);
  if (status != 0) {
    *error = status < 0 ? failure + " (a PDF document is turned into PostScript by pdftops, of poppler-utils, "
                                    "for a job with passwords)"
                        : "pdftops could not turn " + path + " into PostScript (status " +
                              std::to_string(status) + ")";
    return {nullptr, &std::fclose};
  }
  std::rewind(converted.get());
  return converted;
}

}  // namespace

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
  if (document) return fileName(*document);
  return std::nullopt;
}

std::optional<SpoolerJob> spoolerJob(const OptionList& options, std::string* error) {
  SpoolerJob job;
  codec::PrivateValues passwords;
  for (const auto& option : options) {
    if (contract::isEncodedPasswordKey(option.first) && !option.second.empty()) {
      passwords.push_back(option);
    } else {
      job.options.push_back(option);
    }
  }
  if (passwords.empty()) return job;
  const auto token = codec::newPrivateToken();
  if (!token) {
    *error = std::string{"cannot make the token of the job's private values: "} + std::strerror(errno);
    return std::nullopt;
  }
  auto block = codec::privateBlock(*token, passwords);
  if (!block) {
    *error = "the job's passwords cannot be written into its document";
    return std::nullopt;
  }
  job.options.emplace_back(contract::kPrivateToken, *token);
  job.privateBlock = std::move(*block);
  return job;
}

std::optional<JobDocument> JobDocument::open(const std::string& path, std::string privateBlock,
                                             std::string* error) {
  File file{std::fopen(path.c_str(), "rb"), &std::fclose};
  if (file == nullptr) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (privateBlock.empty()) return JobDocument{std::move(file), path, {}};

  const codec::DocumentHead head = codec::examineDocument(fileno(file.get()));
  if (head.error != 0) {
    *error = "cannot read " + path + ": " + std::strerror(head.error);
    return std::nullopt;
  }
  switch (head.kind) {
    case codec::DocumentKind::kDscPostScript:
      if (head.takesBlock) return JobDocument{std::move(file), path, std::move(privateBlock)};
      *error = path + " has a first line longer than " + std::to_string(codec::kMaxPrivateLine) +
               " bytes, or header comments longer than " +
               std::to_string(codec::kMaxPrivateHeader / 2) +
               ": the job's passwords cannot travel in it privately, and are never sent as job "
               "options";
      return std::nullopt;
    case codec::DocumentKind::kPdf:
      if (File converted = convertPdf(path, error)) {
        return JobDocument{std::move(converted), path, std::move(privateBlock)};
      }
      return std::nullopt;
    case codec::DocumentKind::kPostScript:
      *error = path + " is PostScript without DSC comments (its first line does not begin "
                      "\"%!PS-Adobe-\"): the job's passwords cannot travel in it privately, and "
                      "are never sent as job options";
      return std::nullopt;
    case codec::DocumentKind::kOther:
      break;
  }
  *error = path + " is neither PostScript nor PDF: the job's passwords cannot travel in it "
                  "privately, and are never sent as job options";
  return std::nullopt;
}

bool JobDocument::write(const cupsapi::DocumentWriter& write, std::string* error) const {
  const codec::CopyResult copied = codec::copyDocument(fileno(file_.get()), privateBlock_, write);
  switch (copied.status) {
    case codec::CopyResult::Status::kDone:
      return true;
    case codec::CopyResult::Status::kReadFailed:
      *error = "cannot read " + path_ + ": " + std::strerror(copied.error);
      return false;
    case codec::CopyResult::Status::kNoPlace:
      *error = "the job's passwords cannot go into " + path_;
      return false;
    case codec::CopyResult::Status::kWriteFailed:
      break;
  }
  return false;
}

cupsapi::DocumentSource JobDocument::source() const {
  return [this](const cupsapi::DocumentWriter& writer, std::string* error) {
    return write(writer, error);
  };
}

SubmittedJob submitJob(const std::string& queue, const std::string& document,
                       const std::string& name, const OptionList& options) {
  std::string error;
  const std::optional<SpoolerJob> job = spoolerJob(options, &error);
  if (!job) return {0, error};
  const std::optional<JobDocument> file = JobDocument::open(document, job->privateBlock, &error);
  if (!file) return {0, error};
  cupsapi::JobOptions jobOptions;
  jobOptions.add(job->options);
  cupsapi::PrintResult printed =
      cupsapi::printDocument(queue, name, fileName(document), file->format(), jobOptions,
                             file->source());
  if (printed.byServer) printed.error = "CUPS refused the job: " + printed.error;
  return {printed.jobId, std::move(printed.error)};
}

std::string requestIdText(std::string_view queue, int jobId) {
  return "request id is " + std::string{queue} + '-' + std::to_string(jobId) + " (1 file(s))";
}

}  // namespace vezel4::dialog
