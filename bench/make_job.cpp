// Writes a deterministic synthetic PostScript job of a given size to standard output, for the
// filter's throughput benchmark: lines of 20 to 120 bytes, mostly LF ends with some CR LF,
// N-up "translate … scale" lines and "ESPrs" border strokes among them.
//
//   vezel4-make-job BYTES            the sparse job, BYTES long (suffixes k, M, G allowed): one
//                                    line in 200 a placement line, one in 200 a border stroke
//   vezel4-make-job --dense BYTES    the dense job: 8 % placement lines (half "x y translate sx sy
//                                    scale", half lines with both words that the rule cannot
//                                    read), 7 % border strokes (four in five "x y w h ESPrs", which
//                                    the rule rewrites, the rest preceded by other words)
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
    case 'k':
    case 'K':
      value <<= 10U;
      break;
    case 'm':
    case 'M':
      value <<= 20U;
      break;
    case 'g':
    case 'G':
      value <<= 30U;
      break;
    default:
      break;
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

// How many lines in 1000 of the dense job are of each special kind; the rest are text lines.
struct Mix {
  std::uint64_t placements;     // "x y translate sx sy scale"
  std::uint64_t oddPlacements;  // both words, but not a pattern the rule reads
  std::uint64_t strokes;        // "x y w h ESPrs", rewritten by the rule
  std::uint64_t wordedStrokes;  // a stroke after other words, left as it is
};
constexpr Mix kDense{40, 40, 56, 14};

// A number with no, one or two decimals, as a spooler writes coordinates.
std::string coordinate(Random& rng, std::uint64_t below) {
  std::string text = std::to_string(rng.below(below));
  switch (rng.below(4)) {
    case 0:
      break;
    case 1:
      text += '.' + std::to_string(rng.below(10));
      break;
    default:
      text += '.' + std::to_string(10 + rng.below(90));
      break;
  }
  return text;
}

std::string textLine(Random& rng) {
  static const char* const words[] = {
      "moveto",  "lineto",  "show",      "setgray", "gsave",        "grestore", "stroke",
      "fill",    "newpath", "closepath", "curveto", "setlinewidth", "findfont", "scalefont",
      "setfont", "exch",    "dup",       "def",     "rlineto",      "arc"};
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
  return text;
}

std::string sparseLine(Random& rng, std::uint64_t kind) {
  char line[160];
  int n = 0;
  if (kind == 0) {
    n = std::snprintf(line, sizeof line, "%u.5 %u.25 translate 0.%03u 0.%03u scale\n",
                      static_cast<unsigned>(rng.below(500)), static_cast<unsigned>(rng.below(800)),
                      static_cast<unsigned>(rng.below(900) + 100),
                      static_cast<unsigned>(rng.below(900) + 100));
  } else {
    n = std::snprintf(line, sizeof line, "%u.3 %u.3 %u.4 %u.4 ESPrs\n",
                      static_cast<unsigned>(rng.below(20)), static_cast<unsigned>(rng.below(20)),
                      static_cast<unsigned>(rng.below(600) + 1),
                      static_cast<unsigned>(rng.below(840) + 1));
  }
  return {line, static_cast<std::size_t>(n)};
}

std::string placement(Random& rng) {
  return coordinate(rng, 500) + ' ' + coordinate(rng, 800) + " translate 0." +
         std::to_string(100 + rng.below(900)) + " 0." + std::to_string(100 + rng.below(900)) +
         " scale\n";
}

std::string oddPlacement(Random& rng) {
  static const char* const lines[] = {
      "/ESPpl { translate scale } bind def\n",
      "gsave currentpoint translate 2 dup scale\n",
      "72 72 translate userdict /sc get scale\n",
      "% page placement: translate, then scale\n",
  };
  return lines[rng.below(sizeof lines / sizeof lines[0])];
}

std::string stroke(Random& rng) {
  return coordinate(rng, 20) + ' ' + coordinate(rng, 20) + ' ' +
         std::to_string(1 + rng.below(600)) + '.' + std::to_string(rng.below(10)) + ' ' +
         std::to_string(1 + rng.below(840)) + '.' + std::to_string(rng.below(10)) + " ESPrs\n";
}

std::string wordedStroke(Random& rng) {
  static const char* const before[] = {"gsave ", "0 setgray ", "newpath "};
  return before[rng.below(sizeof before / sizeof before[0])] + stroke(rng);
}

void job(std::uint64_t size, bool dense) {
  Random rng;
  Writer out;
  out.put("%!PS-Adobe-3.0\n%%Creator: vezel4-make-job\n%%Pages: (atend)\n%%EndComments\n");
  const std::string_view tail = "showpage\n%%EOF\n\x04";
  while (out.written() + 130 + tail.size() < size) {
    if (!dense) {
      // The sparse job keeps the sequence it has always had, so its figures stay comparable.
      const std::uint64_t kind = rng.below(200);
      out.put(kind < 2 ? sparseLine(rng, kind) : textLine(rng));
      continue;
    }
    const Mix& mix = kDense;
    std::uint64_t kind = rng.below(1000);
    if (kind < mix.placements) {
      out.put(placement(rng));
    } else if ((kind -= mix.placements) < mix.oddPlacements) {
      out.put(oddPlacement(rng));
    } else if ((kind -= mix.oddPlacements) < mix.strokes) {
      out.put(stroke(rng));
    } else if ((kind -= mix.strokes) < mix.wordedStrokes) {
      out.put(wordedStroke(rng));
    } else {
      out.put(textLine(rng));
    }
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
  if (argc == 3 && std::strcmp(argv[1], "--dense") == 0) {
    job(parseSize(argv[2]), true);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: vezel4-make-job BYTES | --dense BYTES | --one-line BYTES\n");
    return 2;
  }
  job(parseSize(argv[1]), false);
  return 0;
}
