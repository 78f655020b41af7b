#pragma once
// An open stdio stream that closes itself: the one owner of a FILE* in this code.

#include <cstdio>
#include <memory>

namespace vezel4::document {

struct CloseFile {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
// Null for no file. A caller that must know whether the close succeeded (a file written) closes
// it itself: std::fclose(file.release()).
using File = std::unique_ptr<std::FILE, CloseFile>;

}  // namespace vezel4::document
