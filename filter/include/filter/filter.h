#pragma once
// The filter program's core: everything OVVezel4Filter does between its command line and its exit
// status, on streams the caller provides.

#include <cstddef>
#include <span>
#include <string_view>

#include "filter/input_stream.h"
#include "filter/io.h"
#include "filter/pjl.h"

namespace vezel4::filter {

struct FilterStreams {
  ByteSource& standardInput;  // the job when no file argument is given
  ByteSink& standardOutput;   // the device's data
  ByteSink& standardError;    // "ERROR:" and "DEBUG:" lines for the spooler's log, one write each
};

struct FilterConfig {
  HeaderSettings header = HeaderSettings::configured();
  std::size_t readBlockSize = InputStream::kBlockSize;
  std::size_t writeBlockSize = Output::kBlockSize;
  const CancelFlag* cancel = nullptr;  // set by the SIGTERM handler
  // The document is a banner page the spooler made for the job (CUPS_FILETYPE "job-sheet"), not
  // the job's own: it never carries the job's private block (private_values.h).
  bool jobSheet = false;
};

// Runs the filter on `arguments` (the command line after the program name: job-id user title
// copies options [file]) with `ppdPath` (the PPD environment variable, or null). Writes the job
// in its PJL envelope to standardOutput and returns the exit status:
//   1 for a wrong argument count, an input file that cannot be opened or read, a PPD that cannot
//     be opened, a job whose controls are refused (job_controls.h) or whose private values are
//     not in its document (private_values.h; nothing is written then), a write error on the
//     output, or a cancelled job;
//   0 otherwise, an empty input included (nothing is written then).
// Once `config.cancel` is set no more input is read: what was read is written, then the PJL
// trailer that closes the job, and the cancel is logged as a "DEBUG:" line saying whether the
// job was closed (never as an "ERROR:" line, even when the output failed after it).
int runFilter(std::span<const std::string_view> arguments, const char* ppdPath,
              FilterStreams streams, const FilterConfig& config = {});

}  // namespace vezel4::filter
