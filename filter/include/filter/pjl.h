#pragma once
// The PJL envelope and the PJL job header that carries the device's job controls.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "contract/job_options.h"
#include "cupsapi/options.h"
#include "filter/io.h"

namespace vezel4::filter {

// Envelope texts; ESC is the single byte 0x1B.
inline constexpr std::string_view UEL = "\x1B%-12345X";
inline constexpr std::string_view UEL_PJL = "\x1B%-12345X@PJL";
inline constexpr std::string_view UEL_PJL_JOB = "\x1B%-12345X@PJL JOB";
inline constexpr std::string_view UEL_PJL_EOJ = "\x1B%-12345X@PJL EOJ";
inline constexpr std::string_view PJL_JOB_NAME = "@PJL JOB NAME";
inline constexpr std::string_view PJL_ENTER_POSTSCRIPT = "@PJL ENTER LANGUAGE = POSTSCRIPT";

// Job-option keys the filter reads (option::kWaitMode …): the contract's, which the panels and
// vezel4-print write by.
namespace option = contract;

// Values fixed when the filter is built or installed.
struct HeaderSettings {
  // Sent as OVUSERKEY for the public user of user authentication.
  std::string publicUserPassword;
  // Second header comment: "Driver version : <driverVersion>" (contract::kDriverVersion).
  std::string driverVersion;

  // The settings this build was configured with.
  static HeaderSettings configured();
};

// A newly allocated copy of the UTF-8 text `text` in Unicode Normalization Form C, or nothing
// when the text is absent or is not valid UTF-8, or holds non-ASCII characters and ICU cannot be
// loaded.
[[nodiscard]] std::optional<std::string> OVUTF8Normalize(std::optional<std::string_view> text);

// `value` as a quoted value of the header carries it: without '"', the control bytes 0x00-0x1F
// and 0x7F, the C1 controls U+0080-U+009F and the separators U+2028, U+2029 written in UTF-8
// (bytes that are not UTF-8 stay otherwise), which would end the value or its line on the device.
// A field's text that would not stand there as it is is refused (job_controls.h).
[[nodiscard]] std::string quotable(std::string_view value);

// True when the job option "OVAdvancedSecurity" is present and equals "true" in any case.
[[nodiscard]] bool IsSecurityAdvencedMode(const cupsapi::JobOptions& options) noexcept;

// Writes `prefix`, a double quote, exactly the bytes of `data` (any values, NUL included), a
// double quote and LF. The device reads the value by its count, so nothing is escaped.
void OutputPassword(Output& out, std::string_view prefix, std::span<const char> data) noexcept;

// Writes the PJL job header for the job options: the two comments (contract::kPjlHeaderComment
// and the settings' driver version), STRINGCODESET, JOBNAME, USERNAME, OVCOE, then the
// output-mode, account-track and user-authentication lines. Quoted values that come from job
// options are written as quotable() makes them, decoded
// values and the job name used as box file name are cut to 1023 bytes at a character boundary,
// and the box number is written as its decimal digits only, so no job option can end a quoted
// value or a PJL line. Password lines are written raw (see OutputPassword).
void WritePJLHeader(const cupsapi::JobOptions& options, Output& out,
                    const HeaderSettings& settings = HeaderSettings::configured());

}  // namespace vezel4::filter
