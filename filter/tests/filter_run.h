#pragma once
// The filter core run on bytes in memory, with the settings the expected outputs are written for
// (public-user password "Tarvel", driver version 3.4.0), for the tests of the filter.

#include <string>
#include <string_view>
#include <vector>

#include "filter/filter.h"

namespace vezel4::filter::filtertest {

inline const std::string kFixtures = VEZEL4_FILTER_FIXTURES;
inline const std::string kPpd = kFixtures + "/minimal.ppd";

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// `readBlockSize` 0 keeps the filter's own block size; `jobSheet` runs it on a banner page.
inline Result run(std::vector<std::string> arguments, const std::string& input,
                  const char* ppd = kPpd.c_str(), const CancelFlag* cancel = nullptr,
                  std::size_t readBlockSize = 0, bool jobSheet = false) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  MemorySource source{input};
  Result result;
  StringSink sink{result.out};
  StringSink err{result.err};
  FilterConfig config;
  config.header = {"Tarvel", "3.4.0"};
  config.cancel = cancel;
  if (readBlockSize != 0) config.readBlockSize = readBlockSize;
  config.jobSheet = jobSheet;
  result.status = runFilter(views, ppd, {source, sink, err}, config);
  return result;
}

}  // namespace vezel4::filter::filtertest
