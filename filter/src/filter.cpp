#include "filter/filter.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cupsapi/options.h"
#include "cupsapi/ppd.h"
#include "filter/copy.h"
#include "filter/job_controls.h"
#include "filter/private_values.h"
#include "text.h"

namespace vezel4::filter {
namespace {

bool cancelled(const FilterConfig& config) noexcept {
  return config.cancel != nullptr && *config.cancel != 0;
}

bool bordersRequested(const cupsapi::JobOptions& options) noexcept {
  return detail::equalsIgnoringCase(options.get(option::kBorder), "true");
}

void putTrailer(Output& out) {
  out.put(UEL_PJL_EOJ);
  out.put('\n');
  out.put(UEL);
}

// The header phase of input that brings its own PJL envelope: the envelope's lines pass, except
// "@PJL JOB NAME" lines and block lines, up to the language switch, before which the header goes.
void copyEnvelope(InputStream& input, Output& out, const cupsapi::JobOptions& options,
                  const HeaderSettings& settings, BlockLineFilter& lines) {
  std::array<char, kLineBufferSize> line{};
  while (out.error() == 0) {
    const std::uint64_t at = input.position();
    const auto stored = psgets(line, input);
    if (!stored) return;
    const std::string_view piece{line.data(), *stored};
    if (!lines.passes(piece, at) || piece.starts_with(PJL_JOB_NAME)) continue;
    if (std::strstr(line.data(), PJL_ENTER_POSTSCRIPT.data()) != nullptr) {
      WritePJLHeader(options, out, settings);
      out.put(piece);
      return;
    }
    out.put(piece);
  }
}

class Run {
 public:
  Run(FilterStreams streams, const FilterConfig& config) : streams_(streams), config_(config) {}

  int operator()(std::span<const std::string_view> arguments, const char* ppdPath) {
    if (arguments.size() != 5 && arguments.size() != 6) {
      return fail("ERROR: OVVezel4Filter job-id user title copies options [file]");
    }
    std::optional<Expected<FileSource, int>> file;
    ByteSource* source = &streams_.standardInput;
    if (arguments.size() == 6) {
      const std::string path{arguments[5]};
      file = FileSource::open(path.c_str(), config_.cancel);
      if (!*file)
        return fail(std::string{"ERROR: unable to open print file.: "} +
                    std::strerror(file->error()));
      source = &**file;
    }
    cupsapi::JobOptions options{std::string{arguments[4]}.c_str()};
    const cupsapi::PpdFile ppd = cupsapi::openPpd(ppdPath);
    if (!ppd) {
      return fail(std::string{"ERROR: ppeOpenFile("} +
                  (ppdPath != nullptr ? ppdPath : "PPD not set") + ")");
    }
    cupsapi::markDefaults(*ppd);
    cupsapi::markOptions(*ppd, options);

    InputStream input{*source, config_.readBlockSize};
    Output out{streams_.standardOutput, config_.writeBlockSize};
    std::array<char, kLineBufferSize> line{};
    const auto first = psgets(line, input);
    // The passwords a job brings in its document are job options from here on, checked with the
    // others.
    TakenPrivateValues privateValues;
    if (first) {
      Expected<TakenPrivateValues, std::string> taken =
          takePrivateValues({line.data(), *first}, input, options, config_.jobSheet);
      if (!taken) {
        // A job cancelled, or a document that could not be read, while its header was read.
        if (const int status = endOfInput(input, out, false); status >= 0) return status;
        return fail(taken.error());
      }
      privateValues = *std::move(taken);
    }
    // Before the first byte: a job the printer cannot be told as asked is not printed at all.
    const Expected<cupsapi::JobOptions, std::string> controls =
        resolveJobControls(options, *ppd, {arguments[1], arguments[2]});
    if (!controls) return fail(controls.error());
    if (!privateValues.note.empty()) report(privateValues.note);
    if (!first) {
      if (const int status = endOfInput(input, out, false); status >= 0) return status;
      report("ERROR: Empty print file!");
      return 0;
    }
    return filterJob(input, out, *controls, {line.data(), *first}, privateValues.readAhead);
  }

 private:
  int fail(std::string_view message) {
    report(message);
    return 1;
  }

  // One line for the spooler's log, in one write so that it is not mixed with another's.
  void report(std::string_view message) {
    std::string line{message};
    line += '\n';
    static_cast<void>(streams_.standardError.write(line));  // nowhere left to report a failure
  }

  // The job after its first line piece `firstLine` and the pieces read ahead with it.
  int filterJob(InputStream& input, Output& out, const cupsapi::JobOptions& options,
                std::string_view firstLine, const std::vector<std::string>& readAhead) {
    const bool envelope = firstLine.starts_with(UEL_PJL);
    // No line of a private block reaches the printer, wherever in the head it stands.
    BlockLineFilter lines;
    const bool firstPasses = lines.passes(firstLine, 0);
    out.put(UEL_PJL_JOB);
    out.put('\n');
    if (envelope) {
      copyEnvelope(input, out, options, config_.header, lines);
    } else {
      WritePJLHeader(options, out, config_.header);
      out.put(PJL_ENTER_POSTSCRIPT);
      out.put('\n');
      if (firstPasses) out.put(firstLine);
    }
    CopyState state{};
    state.borders = bordersRequested(options);
    copyReadAhead(readAhead, firstLine.size(), lines, out, state);
    copyHead(input, out, state, lines);
    copyJob(input, out, state, config_.cancel);
    if (const int status = endOfInput(input, out, true); status >= 0) return status;
    if (!envelope) putTrailer(out);
    return finish(out);
  }

  // The exit status when reading stopped for another reason than the end of the job, or -1.
  int endOfInput(InputStream& input, Output& out, bool jobOpen) {
    if (cancelled(config_) || input.error() == ECANCELED) {
      if (jobOpen) putTrailer(out);    // leave the device outside any PJL job
      static_cast<void>(out.flush());  // whether the trailer got out is cancelledJob's report
      return cancelledJob(out, jobOpen);
    }
    if (out.error() != 0) return finish(out);
    if (input.error() != 0) {
      // What was read goes out; the job has failed whether it does or not, for the read.
      static_cast<void>(out.flush());
      return fail(std::string{"ERROR: unable to read print file: "} + std::strerror(input.error()));
    }
    return -1;
  }

  int finish(Output& out) {
    const WriteResult written = out.flush();
    if (cancelled(config_)) return cancelledJob(out, true);  // the cancel came while the job ended
    if (written) return 0;
    return fail(std::string{"ERROR: unable to write print data: "} +
                std::strerror(written.error()));
  }

  // A cancel is the spooler's own doing: it is logged, never reported as the job's error, even
  // when the output failed with it (the backend is stopped at the same time).
  int cancelledJob(const Output& out, bool jobOpened) {
    if (!jobOpened) {
      report("DEBUG: OVVezel4Filter: job cancelled, nothing written");
    } else if (out.error() == 0) {
      report("DEBUG: OVVezel4Filter: job cancelled, PJL job closed");
    } else {
      report(std::string{"DEBUG: OVVezel4Filter: job cancelled, PJL job not closed: "} +
             std::strerror(out.error()));
    }
    return 1;
  }

  FilterStreams streams_;
  // Held by reference, so the configuration must outlive the Run; runFilter uses it within a
  // single expression.
  const FilterConfig& config_;
};

}  // namespace

int runFilter(std::span<const std::string_view> arguments, const char* ppdPath,
              FilterStreams streams, const FilterConfig& config) {
  return Run{streams, config}(arguments, ppdPath);
}

}  // namespace vezel4::filter
