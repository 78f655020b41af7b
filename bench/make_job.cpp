// Writes a deterministic synthetic PostScript job of a given size to standard output, for the
// filter's throughput benchmark: lines of 20 to 120 bytes, mostly LF ends with some CR LF,
// N-up "translate … scale" lines and "ESPrs" border strokes among them.
//
//   vezel4-make-job BYTES            the job, BYTES long (suffixes k, M, G allowed)
//   vezel4-make-job --one-line BYTES a single line of BYTES bytes without a line end

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// xorshift64*: the same job on every machine.
class Random {
 public:
  std::uint64_t next() {
    state_ ^= state_ >> 12U;
    state_ ^= state_ << 25U;
    state_ ^= state_ >> 27U;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

std::uint64_t parseSize(const char* text) {
  char* end = nullptr;
  std::uint64_t value = std::strtoull(text, &end, 10);
  switch (*end) {
    case 'k': case 'K': value <<= 10U; break;
    case 'm': case 'M': value <<= 20U; break;
    case 'g': case 'G': value <<= 30U; break;
    default: break;
  }
  return value;
}

class Writer {
 public:
  ~Writer() { flush(); }
  void put(std::string_view text) {
    if (used_ + text.size() > sizeof buffer_) flush();
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    written_ += text.size();
  }
  [[nodiscard]] std::uint64_t written() const { return written_; }
  void flush() {
    for (std::size_t off = 0; off < used_;) {
      const ssize_t n = ::write(STDOUT_FILENO, buffer_ + off, used_ - off);
      if (n <= 0) std::exit(1);
      off += static_cast<std::size_t>(n);
    }
    used_ = 0;
  }

 private:
  char buffer_[1 << 16];
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
};

void oneLine(std::uint64_t size) {
  Writer out;
  const std::string chunk(4096, 'x');
  while (out.written() + chunk.size() <= size) out.put(chunk);
  out.put(std::string(size - out.written(), 'x'));
}

void job(std::uint64_t size) {
  static const char* const words[] = {"moveto", "lineto", "show", "setgray", "gsave", "grestore", "stroke",
                                      "fill", "newpath", "closepath", "curveto", "setlinewidth", "findfont",
                                      "scalefont", "setfont", "exch", "dup", "def", "rlineto", "arc"};
  Random rng;
  Writer out;
  out.put("%!PS-Adobe-3.0\n%%Creator: vezel4-make-job\n%%Pages: (atend)\n%%EndComments\n");
  const std::string_view tail = "showpage\n%%EOF\n\x04";
  char line[160];
  while (out.written() + 130 + tail.size() < size) {
    const std::uint64_t kind = rng.below(200);
    int n = 0;
    if (kind == 0) {
      n = std::snprintf(line, sizeof line, "%u.5 %u.25 translate 0.%03u 0.%03u scale\n",
                        static_cast<unsigned>(rng.below(500)), static_cast<unsigned>(rng.below(800)),
                        static_cast<unsigned>(rng.below(900) + 100), static_cast<unsigned>(rng.below(900) + 100));
    } else if (kind == 1) {
      n = std::snprintf(line, sizeof line, "%u.3 %u.3 %u.4 %u.4 ESPrs\n", static_cast<unsigned>(rng.below(20)),
                        static_cast<unsigned>(rng.below(20)), static_cast<unsigned>(rng.below(600) + 1),
                        static_cast<unsigned>(rng.below(840) + 1));
    } else {
      // 20 to 120 bytes of numbers, words and a string.
      const std::uint64_t target = 20 + rng.below(101);
      std::string text;
      while (text.size() + 2 < target) {
        if (rng.below(3) == 0) {
          text += std::to_string(rng.below(1000));
        } else {
          text += words[rng.below(sizeof words / sizeof words[0])];
        }
        text += ' ';
      }
      text.resize(target - 1);
      const bool crlf = rng.below(10) == 0;
      if (crlf) text.back() = '\r';
      text += '\n';
      out.put(text);
      continue;
    }
    out.put(std::string_view{line, static_cast<std::size_t>(n)});
  }
  while (out.written() + tail.size() < size) out.put("%\n");
  out.put(tail.substr(0, size - out.written()));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::strcmp(argv[1], "--one-line") == 0) {
    oneLine(parseSize(argv[2]));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: vezel4-make-job BYTES | --one-line BYTES\n");
    return 2;
  }
  job(parseSize(argv[1]));
  return 0;
}
