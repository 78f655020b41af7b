#pragma once
// What a job asks of the device's job controls, gathered from every way a client can say it and
// checked before the filter writes a byte.
//
// A job may say it in four ways, and the header is written from one option set that holds the
// Security page's own forms (pjl.h):
//   1. the Security page's encoded values (nibble text, password text), as the panels store them;
//   2. the typed values of the PPD options OVSecureID … OVSectionPassword
//      (contract::kTypedFieldOptions: "None", or "Custom.TEXT" with the text as typed), as any
//      PPD-driven dialog and lp send them: checked with the field's rules
//      (contract/security_fields.h), the text in NFC, the box number without its leading zeros, each
//      turned into the Security page's form (a password encrypted under key id 4, sub-id 0 of the
//      installation's key table, codec::installedKeyTable). An encoded value of the same field
//      wins. A typed OVUserName makes the user a private one when the job names no user type;
//   3. job-password (PIN printing over IPP, encryption none): secure print with the PIN as its
//      password and, for identifier, the job's identifier when it has one, else the job's user
//      name when the identifier field takes it;
//   4. the queue's defaults: a job-control option that the job does not carry takes the default
//      of the queue's PPD (its *Default line as written, so a long custom default is not cut).
// Then, when the job carries no job name or login name, the job's title and the full name of its
// user (the login name when the account has none) stand in for them.
//
// A job whose controls the printer cannot be told as asked is refused: an unknown output mode;
// secure print without an identifier; a box mode without a box number, or with box 0; a private
// user without a name; a user type or an on/off option that is neither; an encoded value that is
// not nibble text or whose text its field does not take; a password text not of the form the
// encoder writes (its cipher is not looked at: the filter never decrypts); a typed value that is
// neither None nor Custom.TEXT, or whose text its field does not take; job-password with another
// encryption than none, with a box mode, or whose PIN the secure-print password field does not
// take; a typed password when the key table cannot be used; a media-source or media-type sent as
// an attribute of its own (not inside media-col) without its PPD option (InputSlot, MediaType),
// which would print from the queue's default; a printer-resolution that the queue's SetResolution
// does not offer, or that differs from the Resolution the job or the queue's defaults name. The
// refusal is one line that names the option and what is wrong, never a password or a password
// text.

#include <optional>
#include <string>
#include <string_view>

#include "cupsapi/options.h"
#include "cupsapi/ppd_types.h"
#include "result/expected.h"

namespace vezel4::filter {

// The IPP job attributes of PIN printing, as CUPS hands them to filters.
inline constexpr const char* kJobPassword = "job-password";
inline constexpr const char* kJobPasswordEncryption = "job-password-encryption";

// The job as the spooler names it on the filter's command line.
struct JobIdentity {
  std::string_view user;   // the login name of the job's owner
  std::string_view title;  // the job's title
};

// The full name of the account `login` in the account database (the first comma-separated part
// of its GECOS field), or nothing when there is no such account or it gives no name.
[[nodiscard]] std::optional<std::string> accountFullName(std::string_view login);

// Gathers and checks the job controls of the job options `job` (see the top of this header);
// `queuePpd` is the queue's PPD, whose defaults and output modes count. The option set the
// header is written from, or why the job must not print: its "ERROR: …" line, without LF.
[[nodiscard]] Expected<cupsapi::JobOptions, std::string> resolveJobControls(
    const cupsapi::JobOptions& job, ppd_file_t& queuePpd, const JobIdentity& identity);

}  // namespace vezel4::filter
