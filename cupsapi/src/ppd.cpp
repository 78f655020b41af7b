/*
 * Turns libcups's PPD calls into functions that take references, return bool for its int flags and
 * hand out an owning pointer for an opened file. The marks live inside the ppd_file_t:
 * markDefaults, markOptions and markOption change them, and isMarked, findMarkedChoice, conflicts,
 * conflictingOptions and markedChoices answer from them. Defaults are therefore marked first and a
 * job's options over them. The last two list functions share one walk over groups and subgroups.
 */
#include "cupsapi/ppd.h"

#include <fcntl.h>

// libcups declares its PPD API deprecated; this adapter is the only user of it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vezel4::cupsapi {

// unique_ptr calls its deleter only for a non-null pointer, so an empty PpdFile never gets here.
void PpdCloser::operator()(ppd_file_t* ppd) const noexcept { ppdClose(ppd); }

PpdFile openPpd(const char* path) {
  if (path == nullptr) return nullptr;
  return PpdFile{ppdOpenFile(path)};
}

// The copy shares its file offset with `fd`, so parsing also moves the caller's position although
// the caller's descriptor stays open. A negative `fd` or a failed copy gives null.
PpdFile openPpd(int fd) {
  // libcups closes the descriptor it reads: it gets a copy.
  const int copy = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (copy < 0) return nullptr;
  return PpdFile{ppdOpenFd(copy)};
}

void markDefaults(ppd_file_t& ppd) noexcept { ppdMarkDefaults(&ppd); }

bool markOptions(ppd_file_t& ppd, const JobOptions& options) noexcept {
  return cupsMarkOptions(&ppd, options.count(), options.data()) != 0;
}

ppd_option_t* findOption(ppd_file_t& ppd, const char* keyword) noexcept {
  return ppdFindOption(&ppd, keyword);
}

ppd_choice_t* findMarkedChoice(ppd_file_t& ppd, const char* keyword) noexcept {
  return ppdFindMarkedChoice(&ppd, keyword);
}

bool isMarked(ppd_file_t& ppd, const char* keyword, const char* choice) noexcept {
  return ppdIsMarked(&ppd, keyword, choice) != 0;
}

bool markOption(ppd_file_t& ppd, const char* keyword, const char* choice) noexcept {
  return ppdMarkOption(&ppd, keyword, choice) != 0;
}

int conflicts(ppd_file_t& ppd) noexcept { return ppdConflicts(&ppd); }

ppd_attr_t* findAttribute(ppd_file_t& ppd, const char* name, const char* spec) noexcept {
  return ppdFindAttr(&ppd, name, spec);
}

// Continues from the position that libcups keeps inside `ppd`, so a findAttribute for another name
// in the middle of a walk moves the walk elsewhere.
ppd_attr_t* findNextAttribute(ppd_file_t& ppd, const char* name, const char* spec) noexcept {
  return ppdFindNextAttr(&ppd, name, spec);
}

std::vector<ppd_cparam_t*> customParameters(ppd_file_t& ppd, const char* keyword) {
  std::vector<ppd_cparam_t*> parameters;
  ppd_coption_t* custom = ppdFindCustomOption(&ppd, keyword);
  if (custom == nullptr) return parameters;
  // libcups keeps the cursor of this walk in the option's own parameter list. Collecting the
  // pointers first lets callers loop over them without depending on that cursor.
  for (ppd_cparam_t* param = ppdFirstCustomParam(custom); param != nullptr;
       param = ppdNextCustomParam(custom)) {
    parameters.push_back(param);
  }
  return parameters;
}

namespace {

// Calls `visit` with every option of `group`, then of its subgroups, in PPD order.
template <class Visit>
void forEachOption(ppd_group_t& group, const Visit& visit) {
  for (int i = 0; i < group.num_options; ++i) visit(group.options[i]);
  for (int i = 0; i < group.num_subgroups; ++i) forEachOption(group.subgroups[i], visit);
}

template <class Visit>
void forEachOption(ppd_file_t& ppd, const Visit& visit) {
  for (int i = 0; i < ppd.num_groups; ++i) forEachOption(ppd.groups[i], visit);
}

}  // namespace

std::vector<std::string> conflictingOptions(ppd_file_t& ppd) {
  std::vector<std::string> found;
  // This call is needed for more than its count: it also sets the `conflicted` flag of each
  // option, which the walk below reads.
  if (ppdConflicts(&ppd) == 0) return found;
  forEachOption(ppd, [&](const ppd_option_t& option) {
    if (option.conflicted != 0) found.emplace_back(option.keyword);
  });
  return found;
}

std::vector<std::pair<std::string, std::string>> markedChoices(ppd_file_t& ppd) {
  std::vector<std::pair<std::string, std::string>> marked;
  forEachOption(ppd, [&](const ppd_option_t& option) {
    // An option with nothing marked is left out, and each option visited adds at most one pair.
    if (const ppd_choice_t* choice = ppdFindMarkedChoice(&ppd, option.keyword)) {
      marked.emplace_back(option.keyword, choice->choice);
    }
  });
  return marked;
}

ppd_size_t* findPageSize(ppd_file_t& ppd, const char* keyword) noexcept {
  // libcups takes a null name as a request for the marked size, so null is answered here instead.
  if (keyword == nullptr) return nullptr;
  return ppdPageSize(&ppd, keyword);
}

}  // namespace vezel4::cupsapi
