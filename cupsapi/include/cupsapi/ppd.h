#pragma once
// The one place where the project calls the PPD functions of libcups. They are deprecated in
// CUPS 2.x but complete; every caller goes through these wrappers so the deprecation stays here.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cupsapi/options.h"
#include "cupsapi/ppd_types.h"

namespace vezel4::cupsapi {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const noexcept;
};

// An open PPD file, closed with ppdClose when it goes away.
using PpdFile = std::unique_ptr<ppd_file_t, PpdCloser>;

// Opens and parses the PPD at `path` (ppdOpenFile); null when it cannot be opened or parsed.
[[nodiscard]] PpdFile openPpd(const char* path);
// Parses the PPD read from the open descriptor `fd` (borrowed: it stays open) from its offset
// (ppdOpenFd); null when it cannot be read or parsed.
[[nodiscard]] PpdFile openPpd(int fd);

// Marks the default choice of every option (ppdMarkDefaults).
void markDefaults(ppd_file_t& ppd) noexcept;

// Marks the job options that name PPD options (cupsMarkOptions); true when a conflict results.
bool markOptions(ppd_file_t& ppd, const JobOptions& options) noexcept;

// The option named `keyword`, or null (ppdFindOption). Borrowed from `ppd`.
[[nodiscard]] ppd_option_t* findOption(ppd_file_t& ppd, const char* keyword) noexcept;

// The marked choice of option `keyword`, or null (ppdFindMarkedChoice). Borrowed from `ppd`.
[[nodiscard]] ppd_choice_t* findMarkedChoice(ppd_file_t& ppd, const char* keyword) noexcept;

// Whether choice `choice` of option `keyword` is marked (ppdIsMarked).
[[nodiscard]] bool isMarked(ppd_file_t& ppd, const char* keyword, const char* choice) noexcept;

// Marks choice `choice` of option `keyword` (ppdMarkOption); true when a conflict results.
bool markOption(ppd_file_t& ppd, const char* keyword, const char* choice) noexcept;

// The number of options whose marked choices conflict with the PPD's UIConstraints
// (ppdConflicts); 0 when nothing marked is in conflict.
[[nodiscard]] int conflicts(ppd_file_t& ppd) noexcept;

// The keywords of the options whose marked choices conflict (ppdConflicts), in PPD order.
[[nodiscard]] std::vector<std::string> conflictingOptions(ppd_file_t& ppd);

// The first attribute `name` of the PPD (ppdFindAttr), restricted to the specifier `spec` unless
// that is null; null when there is none. Borrowed from `ppd`.
[[nodiscard]] ppd_attr_t* findAttribute(ppd_file_t& ppd, const char* name,
                                        const char* spec) noexcept;

// The next attribute `name` (restricted to `spec` unless null) after the one findAttribute or
// findNextAttribute last gave (ppdFindNextAttr); null when there is no other. Borrowed.
[[nodiscard]] ppd_attr_t* findNextAttribute(ppd_file_t& ppd, const char* name,
                                            const char* spec) noexcept;

// The parameters of the custom value of option `keyword`, in order (ppdFindCustomOption and its
// parameter walk); empty when the option has no custom value. Borrowed from `ppd`.
[[nodiscard]] std::vector<ppd_cparam_t*> customParameters(ppd_file_t& ppd, const char* keyword);

// Every option of the PPD that has a marked choice, as (option keyword, choice keyword), in the
// order of the PPD: its groups, in each group its options and then its subgroups' options (this
// libcups files a subgroup's options under its group). Options outside any group come in the
// group libcups makes for them, "General", after the groups that come before it in the file.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> markedChoices(ppd_file_t& ppd);

// The page size (paper dimensions and imageable area, points) of the "PageSize" choice
// `keyword` (ppdPageSize); null when the PPD has no such size. Borrowed from `ppd`.
[[nodiscard]] ppd_size_t* findPageSize(ppd_file_t& ppd, const char* keyword) noexcept;

}  // namespace vezel4::cupsapi
