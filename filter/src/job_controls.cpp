#include "filter/job_controls.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "codec/cipher.h"
#include "codec/encoding.h"
#include "codec/key_table.h"
#include "contract/job_options.h"
#include "contract/output_modes.h"
#include "contract/security_fields.h"
#include "cupsapi/ppd.h"
#include "filter/pjl.h"
#include "text.h"

namespace vezel4::filter {
namespace {

using contract::CharacterType;
using contract::FieldKeys;
using contract::FieldValueCheck;
using contract::OutputMode;
using contract::SecurityField;
using contract::TypedFieldOption;
using detail::equalsIgnoringCase;

// The PPD options of the job controls, whose queue defaults a job without them takes.
constexpr std::array<const char*, 3> kControlOptions{
    option::kWaitMode, contract::kPrivateUser.option, contract::kAccountTrack.option};

// The mode of a WaitMode value the header knows (contract::kOutputModes), or null; a queue's PPD
// may add others, which print at once.
const OutputMode* knownMode(std::optional<std::string_view> value) {
  return value ? contract::findOutputMode(*value) : nullptr;
}

// IPP's paper source and type, which cupsd maps to the PPD only as members of media-col, and the
// PPD options that take them.
struct MediaAttribute {
  const char* attribute;
  const char* option;
};
constexpr std::array<MediaAttribute, 2> kMediaAttributes{
    {{"media-source", "InputSlot"}, {"media-type", "MediaType"}}};

// printer-resolution as cupsd hands it on ("1200x1200dpi"), which the queue's option
// contract::kRequestedResolution takes, and the device's own resolution option.
constexpr const char* kPrinterResolution = "printer-resolution";
constexpr const char* kResolution = "Resolution";

bool isBoxMode(std::optional<std::string_view> value) {
  const OutputMode* mode = knownMode(value);
  return mode != nullptr && contract::isBoxMode(*mode);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// A value from a job option, fit to stand in a message: control bytes and quotation marks become
// "?" (cupsd would log a quotation mark escaped), and a long value is cut.
std::string shown(std::string_view value) {
  constexpr std::size_t kLongest = 40;
  std::string safe;
  for (const char c : value.substr(0, kLongest)) {
    const auto b = static_cast<unsigned char>(c);
    safe.push_back(b < 0x20U || b == 0x7FU || c == '"' ? '?' : c);
  }
  if (value.size() > kLongest) safe += "...";
  return safe;
}

std::string refusal(std::string_view option, std::string_view problem) {
  return "ERROR: " + std::string{option} + ": " + std::string{problem};
}

const SecurityField& fieldOf(const char* key) { return *contract::findSecurityField(key); }

std::string charactersTaken(const SecurityField& field) {
  switch (field.type) {
    case CharacterType::kAscii:
      return "it takes ASCII letters, digits, blanks and punctuation but the quotation mark and "
             "the plus sign";
    case CharacterType::kNumeric:
      return "it takes the digits 0-9 only";
    case CharacterType::kWide:
      break;
  }
  return "it takes every character but control characters, the line and paragraph separators, the "
         "quotation "
         "mark and the plus sign";
}

// Why `text` cannot stand in `field`, or nothing. A password's text is not described. A name
// takes only what its quoted header line carries as it is (quotable): a character the line would
// lose is refused, never dropped.
std::optional<std::string> fieldProblem(const SecurityField& field, std::string_view text) {
  FieldValueCheck check = contract::checkFieldValue(field, text);
  if (check == FieldValueCheck::kAccepted && !field.password && quotable(text) != text) {
    check = FieldValueCheck::kRefusedCharacter;
  }
  switch (check) {
    case FieldValueCheck::kAccepted:
      return std::nullopt;
    case FieldValueCheck::kNotUtf8:
      return "is not UTF-8 text";
    case FieldValueCheck::kRefusedCharacter:
      return "holds a character the field does not take (" + charactersTaken(field) + ")";
    case FieldValueCheck::kTooWide:
      break;
  }
  const std::string limit = std::to_string(field.maxWidth);
  if (field.password) return "is longer than the field's " + limit + " characters";
  return "is " + std::to_string(contract::widthOfUtf8(text).value_or(0)) +
         " wide, the field takes " + limit + " (a wide character counts 2)";
}

// The bytes of a PIN as the client sent them. job-password is an octet string: cupsd hands one
// whose first byte is below 0x20 to the filters as "<" and two uppercase hex digits a byte ">"
// (CUPS 2.4.2 writes the first byte's digits once for every byte), any other one as it is. A
// value of that form that holds such a byte is read back; any other value is the PIN as it
// stands (cupsd never writes an octet string of printable bytes in hex).
std::string pinBytes(std::string_view pin) {
  // cupsd writes the digits in upper case: lower case is no hex form of it.
  const auto digit = [](char c) -> std::optional<std::uint8_t> {
    return c >= 'a' && c <= 'f' ? std::nullopt : codec::hexDigitValue(c);
  };
  if (pin.size() < 4 || pin.size() % 2 != 0 || !pin.starts_with('<') || !pin.ends_with('>'))
    return std::string{pin};
  std::string bytes;
  bool unprintable = false;
  for (std::size_t i = 1; i + 1 < pin.size(); i += 2) {
    const auto high = digit(pin[i]);
    const auto low = digit(pin[i + 1]);
    if (!high || !low) return std::string{pin};
    const int byte = *high * 16 + *low;
    unprintable = unprintable || byte < 0x20;
    bytes.push_back(static_cast<char>(byte));
  }
  return unprintable ? bytes : std::string{pin};
}

// The job controls as they are gathered: the option set and what reading it needs.
class Resolver {
 public:
  Resolver(const cupsapi::JobOptions& job, ppd_file_t& ppd, const JobIdentity& identity)
      : ppd_(ppd), identity_(identity) {
    for (const cups_option_t& option : job.all()) options_.add(option.name, option.value);
  }

  Expected<cupsapi::JobOptions, std::string> operator()() {
    takeQueueDefaults();
    std::optional<std::string> problem = takeTypedValues();
    if (!problem) problem = takeJobPassword();
    if (!problem) problem = checkOutputMode();
    if (!problem) problem = checkAccountTrack();
    if (!problem) problem = checkUserAuthentication();
    if (!problem) problem = checkStandardRequests();
    if (problem) return Unexpected{std::move(*problem)};
    takeJobIdentity();
    return std::move(options_);
  }

 private:
  [[nodiscard]] std::optional<std::string> value(const char* key) const {
    const auto found = options_.get(key);
    return found ? std::optional<std::string>{std::string{*found}} : std::nullopt;
  }

  void takeQueueDefaults() {
    std::vector<const char*> keywords(kControlOptions.begin(), kControlOptions.end());
    for (const TypedFieldOption& typed : contract::kTypedFieldOptions)
      keywords.push_back(typed.option);
    for (const char* keyword : keywords) {
      if (options_.get(keyword) || cupsapi::findOption(ppd_, keyword) == nullptr) continue;
      const std::string name = std::string{"Default"} + keyword;
      if (const ppd_attr_t* def = cupsapi::findAttribute(ppd_, name.c_str(), nullptr)) {
        options_.add(keyword, def->value != nullptr ? def->value : "");
      }
    }
  }

  void takeJobIdentity() {
    if (!options_.get(option::kJobName) && !identity_.title.empty()) {
      options_.add(option::kJobName, std::string{identity_.title}.c_str());
    }
    if (!options_.get(option::kLoginName) && !identity_.user.empty()) {
      const std::string name =
          accountFullName(identity_.user).value_or(std::string{identity_.user});
      options_.add(option::kLoginName, name.c_str());
    }
  }

  // The Security page's form of `text` for `field`; a refusal when a password cannot be
  // encrypted.
  std::optional<std::string> encode(const SecurityField& field, const std::string& text,
                                    std::string_view what, std::string& encoded) {
    // An empty field is stored as the empty text, unencoded and unencrypted.
    if (text.empty() || !field.password) {
      encoded = codec::OVCFStringEncode(text).value_or(std::string{});
      return std::nullopt;
    }
    if (!keyTable_) keyTable_ = codec::installedKeyTable();
    if (!*keyTable_) {
      // The reason may quote the provisioning file, key material included.
      return refusal(
          what, "the password key table cannot be used (vezel4-codec encode-password shows why)");
    }
    encoded = *codec::OVCFStringEncodeWithEncrypt(text, contract::kPasswordKeyId,
                                                  contract::kPasswordKeySubId, **keyTable_);
    return std::nullopt;
  }

  std::optional<std::string> takeTypedValues() {
    for (const TypedFieldOption& typed : contract::kTypedFieldOptions) {
      const std::optional<std::string> raw = value(typed.option);
      if (!raw || equalsIgnoringCase(*raw, "None")) continue;
      const SecurityField& field = fieldOf(typed.fieldKey);
      if (!startsWithIgnoringCase(*raw, "Custom.")) {
        return refusal(
            typed.option,
            std::string{"must be None or Custom.TEXT with the text as typed (for example "} +
                typed.option + "=Custom." +
                (field.type == CharacterType::kNumeric ? "42" : "1234") + ")");
      }
      if (options_.get(typed.fieldKey)) continue;  // the Security page's own value wins
      const std::optional<std::string> text = OVUTF8Normalize(std::string_view{*raw}.substr(7));
      if (!text) return refusal(typed.option, "is not UTF-8 text");
      if (auto problem = fieldProblem(field, *text)) return refusal(typed.option, *problem);
      std::string encoded;
      if (auto problem = encode(field, withoutLeadingZeros(field, *text), typed.option, encoded))
        return problem;
      options_.add(typed.fieldKey, encoded.c_str());
      if (std::string_view{typed.fieldKey} == option::kUserName &&
          !options_.get(option::kUserType)) {
        options_.add(option::kUserType, "private");
      }
    }
    return std::nullopt;
  }

  // A box number as the Security page hands it to the job: its leading zeros dropped.
  static std::string withoutLeadingZeros(const SecurityField& field, const std::string& text) {
    if (field.type != CharacterType::kNumeric || text.empty()) return text;
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string{"0"} : text.substr(first);
  }

  std::optional<std::string> takeJobPassword() {
    const std::optional<std::string> pin = value(kJobPassword);
    if (!pin) return std::nullopt;
    if (const auto encryption = value(kJobPasswordEncryption);
        encryption && !equalsIgnoringCase(*encryption, "none")) {
      return refusal(kJobPasswordEncryption, shown(*encryption) +
                                                 ": only a PIN sent unencrypted (none) can become "
                                                 "the secure print password");
    }
    if (isBoxMode(options_.get(option::kWaitMode))) {
      return refusal(kJobPassword, "a PIN makes the job secure print, which WaitMode=" +
                                       shown(*value(option::kWaitMode)) +
                                       " (a document box) cannot be");
    }
    const SecurityField& password = fieldOf(option::kSecureKey);
    if (pin->empty()) return refusal(kJobPassword, "the PIN is empty");
    if (auto problem = fieldProblem(password, pinBytes(*pin)))
      return refusal(kJobPassword, "the PIN " + *problem);
    if (!options_.get(option::kSecureName)) {
      const std::string user{identity_.user};
      if (user.empty() || fieldProblem(fieldOf(option::kSecureName), user)) {
        return refusal(
            kJobPassword,
            "secure print needs an identifier, and the job's user name does not fit the field: "
            "give one with OVSecureID=Custom.ID");
      }
      options_.add(option::kSecureName,
                   codec::OVCFStringEncode(user).value_or(std::string{}).c_str());
    }
    if (!options_.get(option::kSecureKey)) {
      std::string encoded;
      if (auto problem = encode(password, *pin, kJobPassword, encoded)) return problem;
      options_.add(option::kSecureKey, encoded.c_str());
    }
    options_.add(option::kWaitMode, "secure");
    return std::nullopt;
  }

  // An encoded name or number of the Security page: nibble text of a text its field takes.
  std::optional<std::string> checkEncoded(const char* key) const {
    const std::string encoded = value(key).value_or(std::string{});
    if (encoded.size() % 2 != 0 || codec::findNonNibbleCharacter(encoded) != std::string::npos) {
      return refusal(key, "is not nibble text (vezel4-codec encode makes it)");
    }
    const std::optional<std::string> text = codec::OVCFStringDecode(encoded);
    if (!text) return refusal(key, "does not decode to UTF-8 text");
    if (auto problem = fieldProblem(fieldOf(key), *text))
      return refusal(key, "decodes to a text that " + *problem);
    return std::nullopt;
  }

  // An encoded password: the empty text (no password) or a password text.
  std::optional<std::string> checkPasswordText(const char* key) const {
    const std::optional<std::string> text = value(key);
    if (!text || text->empty()) return std::nullopt;
    if (text->size() != codec::kPasswordTextLength ||
        codec::findNonPasswordTextPair(*text) != std::string::npos) {
      return refusal(key, "is not a password text (vezel4-codec encode-password makes it)");
    }
    return std::nullopt;
  }

  // A required field of an active mode or feature: present, not empty, of its field, and not 0
  // when its field refuses 0.
  std::optional<std::string> checkRequired(const SecurityField& field,
                                           std::string_view feature) const {
    const std::optional<std::string> encoded = value(field.key);
    if (!encoded || encoded->empty()) {
      return refusal(feature, "needs " + std::string{field.what} + ", " +
                                  std::string{field.typedOption} + " (or " + field.key + ")");
    }
    if (auto problem = checkEncoded(field.key)) return problem;
    if (!field.zeroRefused.empty() &&
        codec::OVCFStringDecode(*encoded).value_or(std::string{}).find_first_not_of('0') ==
            std::string::npos) {
      return refusal(feature, field.zeroRefused);
    }
    return std::nullopt;
  }

  // The fields of an active mode or feature: each required one there and of its field, then each
  // one it takes, when the job carries it, of its field (a password: a password text).
  std::optional<std::string> checkFields(const FieldKeys& required, const FieldKeys& taken,
                                         std::string_view feature) const {
    for (const char* key : required) {
      if (auto problem = checkRequired(fieldOf(key), feature)) return problem;
    }
    for (const char* key : taken) {
      if (fieldOf(key).password) {
        if (auto problem = checkPasswordText(key)) return problem;
      } else if (const auto stored = value(key); stored && !stored->empty()) {
        if (auto problem = checkEncoded(key)) return problem;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> checkOutputMode() const {
    const std::optional<std::string> mode = value(option::kWaitMode);
    if (!mode) return std::nullopt;
    if (!isOutputMode(*mode)) {
      return refusal(option::kWaitMode,
                     shown(*mode) + " is no output mode of this printer (" + outputModes() + ")");
    }
    const OutputMode* known = knownMode(*mode);
    if (known == nullptr) return std::nullopt;
    return checkFields(known->required, known->taken, std::string{option::kWaitMode} + "=" + *mode);
  }

  // An on/off option is on; a value other than true or false is refused.
  std::optional<std::string> switchedOn(const char* key, bool& on) const {
    const std::optional<std::string> state = value(key);
    on = equalsIgnoringCase(state, "true");
    if (state && !on && !equalsIgnoringCase(state, "false")) {
      return refusal(key, shown(*state) + " is neither True nor False");
    }
    return std::nullopt;
  }

  std::optional<std::string> checkAccountTrack() const {
    const contract::Feature& feature = contract::kAccountTrack;
    bool on = false;
    if (auto problem = switchedOn(feature.option, on); problem || !on) return problem;
    return checkFields(feature.required, feature.taken, feature.option);
  }

  std::optional<std::string> checkUserAuthentication() const {
    const contract::Feature& feature = contract::kPrivateUser;
    bool on = false;
    if (auto problem = switchedOn(feature.option, on); problem || !on) return problem;
    const std::optional<std::string> type = value(option::kUserType);
    if (!type || equalsIgnoringCase(*type, "public")) return std::nullopt;
    if (!equalsIgnoringCase(*type, "private")) {
      return refusal(option::kUserType, shown(*type) + " is neither public nor private");
    }
    return checkFields(feature.required, feature.taken,
                       std::string{feature.option} + " with a private user");
  }

  // Standard job attributes that would otherwise print as something else than asked, silently:
  // a paper source or type sent on its own (cupsd maps only media-col's members), a resolution
  // the printer has not, or one that differs from the Resolution that the job or the queue's
  // defaults name (the queue's PPD offers printer-resolution as SetResolution, which comes after
  // Resolution and would win).
  [[nodiscard]] std::optional<std::string> checkStandardRequests() const {
    for (const auto& [attribute, option] : kMediaAttributes) {
      if (const auto asked = value(attribute); asked && !options_.get(option)) {
        return refusal(
            attribute,
            shown(*asked) + " reaches this printer only inside media-col, or as the option " +
                option + " (lp -o " + option + "=CHOICE; lpoptions -l lists the choices)");
      }
    }
    const std::optional<std::string> asked = value(kPrinterResolution);
    const ppd_option_t* requested = cupsapi::findOption(ppd_, contract::kRequestedResolution);
    if (!asked || requested == nullptr) return std::nullopt;
    const std::span<const ppd_choice_t> choices{requested->choices,
                                                static_cast<std::size_t>(requested->num_choices)};
    if (std::none_of(choices.begin(), choices.end(), [&](const ppd_choice_t& choice) {
          return *asked == choice.choice && *asked != "None";
        })) {
      std::string offered;
      for (const ppd_choice_t& choice : choices) {
        if (std::string_view{choice.choice} != "None")
          offered += (offered.empty() ? "" : ", ") + std::string{choice.choice};
      }
      return refusal(kPrinterResolution,
                     shown(*asked) + " is no resolution of this printer (" + offered + ")");
    }
    if (const auto named = value(kResolution); named && ippResolution(*named) != *asked) {
      return refusal(kPrinterResolution,
                     shown(*asked) + " differs from " + kResolution + "=" + shown(*named) +
                         " (set by the job or as a default of the queue): ask for one of them");
    }
    return std::nullopt;
  }

  // A Resolution choice in IPP's form: "1200dpi" as "1200x1200dpi"; others as they are.
  static std::string ippResolution(const std::string& choice) {
    const std::size_t digits = choice.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || choice.substr(digits) != "dpi") return choice;
    return choice.substr(0, digits) + "x" + choice;
  }

  [[nodiscard]] const ppd_option_t* waitModeOption() const {
    return cupsapi::findOption(ppd_, option::kWaitMode);
  }

  [[nodiscard]] bool isOutputMode(std::string_view mode) const {
    if (knownMode(mode) != nullptr) return true;
    const ppd_option_t* choices = waitModeOption();
    return choices != nullptr &&
           std::any_of(choices->choices, choices->choices + choices->num_choices,
                       [&](const ppd_choice_t& choice) { return mode == choice.choice; });
  }

  [[nodiscard]] std::string outputModes() const {
    std::string list;
    if (const ppd_option_t* choices = waitModeOption()) {
      for (const ppd_choice_t& choice :
           std::span{choices->choices, static_cast<std::size_t>(choices->num_choices)}) {
        list += (list.empty() ? "" : ", ") + std::string{choice.choice};
      }
    }
    if (list.empty()) {
      for (const OutputMode& mode : contract::kOutputModes)
        list += (list.empty() ? "" : ", ") + std::string{mode.value};
    }
    return list;
  }

  ppd_file_t& ppd_;
  const JobIdentity& identity_;
  cupsapi::JobOptions options_;
  std::optional<codec::KeyTableResult> keyTable_;
};

}  // namespace

std::optional<std::string> accountFullName(std::string_view login) {
  const std::string name{login};
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384U);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_gecos == nullptr) {
    return std::nullopt;
  }
  const std::string_view gecos{found->pw_gecos};
  const std::string_view fullName = gecos.substr(0, gecos.find(','));
  if (fullName.empty()) return std::nullopt;
  return std::string{fullName};
}

Expected<cupsapi::JobOptions, std::string> resolveJobControls(const cupsapi::JobOptions& job,
                                                              ppd_file_t& queuePpd,
                                                              const JobIdentity& identity) {
  return Resolver{job, queuePpd, identity}();
}

}  // namespace vezel4::filter
