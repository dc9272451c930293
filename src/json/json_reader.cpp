/*
 * Turns a zero-terminated text into a value tree with a recursive-descent Parser, run by parse
 * under a JsonAllocationLimit of the text's length plus kJsonTreeAllowance. The Parser records the
 * first failure it meets, which is the innermost one, with its expectation; parse turns that
 * offset into a line and column for JsonReadError. The commented readers first overwrite comments
 * with spaces in two blank_pass runs, so offsets stay those of the caller's text. The file readers
 * load the whole regular file into a JsonText before taking the same paths, and allocation
 * failures are caught and answered with nullptr.
 */
#include "json/json_reader.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrow {
namespace {

// Besides JSON's space, tab, line feed and carriage return, this also takes vertical tab and form
// feed as white space.
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one code point as 1 to 4 UTF-8 bytes: 0xE9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 |
// (0xE9 & 0x3F) = 0xA9. Surrogate decoding can produce at most 0x10000 + 0xFFFFF = 0x10FFFF.
void append_utf8(JsonText& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// A recursive-descent parser over one zero-terminated text; recursion is bounded by kJsonMaxDepth.
// Allocation failures surface as std::bad_alloc and are caught at the entry point.
class Parser {
 public:
  explicit Parser(const char* text) : p_(text) {}

  JsonValue* value(int depth) {
    // The depth is checked before white space is skipped, so the failure points at the start of
    // any white space before the value that went one level too deep.
    if (depth > kJsonMaxDepth) return fail(p_, "at most 2048 levels of nesting");
    skip_white();
    char c = *p_;
    if (c == '"') {
      JsonText text;
      if (!string(text)) return nullptr;
      JsonValue* v = json_create<JsonValue>();
      v->type = JsonTypeString;
      v->text = std::move(text);
      return v;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    if (c == '[') return array(depth);
    if (c == '{') return object(depth);
    // Only the literal's letters are compared, and what follows is left to the caller, so at the
    // top "trueish" parses as true. The new value is made before literal runs, and literal turns a
    // nullptr into std::bad_alloc.
    if (std::strncmp(p_, "true", 4) == 0) return literal(4, json_new_boolean(1));
    if (std::strncmp(p_, "false", 5) == 0) return literal(5, json_new_boolean(0));
    if (std::strncmp(p_, "null", 4) == 0) return literal(4, json_new_null());
    return fail(p_, "a value (an object, an array, a string, a number, true, false or null)");
  }

  /// Where the first failure was found, and what was expected there; nullptr while there is none.
  const char* failed_at() const { return failed_at_; }
  const char* expected() const { return expected_; }
  /// How far the reader got.
  const char* position() const { return p_; }

 private:
  // Records the innermost failure only: the callers that give up after it add nothing.
  std::nullptr_t fail(const char* at, const char* expected) {
    // Only the first call records anything. When parse gave up on an exception, failed_at_ stays
    // nullptr and parse reports position() instead.
    if (failed_at_ == nullptr) {
      failed_at_ = at;
      expected_ = expected;
    }
    return nullptr;
  }

  void skip_white() {
    while (is_white(*p_)) ++p_;
  }

  JsonValue* literal(size_t length, JsonValue* v) {
    if (v == nullptr) throw std::bad_alloc();
    p_ += length;
    return v;
  }

  // Reads exactly four digits. The caller checks first that four bytes remain before the closing
  // quote, so no byte past it is read.
  static bool read_hex4(const char* s, uint32_t& code) {
    code = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hex_digit(s[i]);
      if (d < 0) return false;
      code = code << 4 | static_cast<uint32_t>(d);
    }
    return true;
  }

  // Decodes the string at the cursor (on its opening quote) and moves past its closing quote.
  bool string(JsonText& out) {
    // First pass: find the closing quote, jumping over the byte after each backslash so that an
    // escaped quote does not end the string. A zero byte before the closing quote fails, so the
    // second pass never meets one.
    const char* s = p_ + 1;
    const char* end = s;
    while (*end != '"') {
      if (*end == '\0') return failed(end, "a closing '\"'");
      if (*end == '\\') {
        ++end;
        if (*end == '\0') return failed(end, "a closing '\"'");
      }
      ++end;
    }
    out.reserve(static_cast<size_t>(end - s));
    while (s < end) {
      auto byte = static_cast<unsigned char>(*s);
      // Raw bytes below 0x20 are refused. Bytes at 0x80 and above are copied as they are, with no
      // UTF-8 check.
      if (byte < 0x20) return failed(s, "an escape such as \\n or \\t instead of a control character");
      if (byte != '\\') {
        out.push_back(*s++);
        continue;
      }
      char e = s[1];
      // The first pass made sure a byte follows every backslash before the closing quote, so s[1]
      // lies inside the string.
      s += 2;
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          // The four digits may not run past the closing quote (the text ends there or earlier).
          uint32_t code;
          if (end - s < 4 || !read_hex4(s, code)) return failed(s, "four hexadecimal digits after \\u");
          // A low half with no high half before it is refused, and the error points at its
          // backslash.
          if (code >= 0xDC00 && code <= 0xDFFF) {
            return failed(s - 2, "a first surrogate half (\\uD800 to \\uDBFF) before this one");
          }
          s += 4;
          if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low;
            if (end - s < 6 || s[0] != '\\' || s[1] != 'u' || !read_hex4(s + 2, low) || low < 0xDC00 || low > 0xDFFF) {
              return failed(s, "the second surrogate half (\\uDC00 to \\uDFFF)");
            }
            s += 6;
            code = 0x10000 + ((code & 0x3FF) << 10 | (low & 0x3FF));
          }
          append_utf8(out, code);
          break;
        }
        default: return failed(s - 2, "an escape: \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u");
      }
    }
    // The cursor moves past the closing quote only on success.
    p_ = end + 1;
    return true;
  }

  JsonValue* number() {
    const char* start = p_;
    char* stop = nullptr;
    errno = 0;
    // strtod does the conversion but accepts more than JSON allows: hexadecimal, inf, nan and
    // leading zeros, which the checks below refuse. errno is cleared first so that a stale value
    // is not read as a range error.
    double number = std::strtod(start, &stop);
    int error = errno;
    if (stop == start) return fail(start, "a number");  // '-' alone converts nothing: no number, not a zero
    // ERANGE also comes on underflow, and that result is kept (1e-400 reads as 0). Only a result
    // beyond DBL_MAX, the infinity an overflow yields, fails.
    if (error == ERANGE) {
      if (std::fabs(number) > DBL_MAX) return fail(start, "a number within the range of a double");
    } else if (error != 0) {
      return fail(start, "a number");
    }
    size_t length = static_cast<size_t>(stop - start);
    // "01" fails here because its '0' is followed by something other than '.', while a lone "0"
    // has length 1 and passes. The next check does the same after a minus: "-01" fails, but "-0"
    // and "-0.5" pass.
    if (length >= 2 && start[0] == '0' && start[1] != '.') return fail(start, "a number without leading zeros");
    if (length >= 3 && start[0] == '-' && start[1] == '0' && start[2] != '.') {
      return fail(start, "a number without leading zeros");
    }
    // strtod converts hexadecimal forms as well; an x anywhere in the converted span refuses the
    // number.
    if (std::memchr(start, 'x', length) != nullptr || std::memchr(start, 'X', length) != nullptr) {
      return fail(start, "a decimal number");
    }
    // strtod reads inf and nan spellings, and only a finite result counts as a number.
    if (!std::isfinite(number)) return fail(start, "a finite number");
    JsonValue* v = json_new_number(number);
    if (v == nullptr) throw std::bad_alloc();
    // The cursor moves to where strtod stopped, so "1." is taken whole as 1.
    p_ = stop;
    return v;
  }

  JsonValue* array(int depth) {
    // JsonPtr owns the array until it is complete, so each early return releases the items pushed
    // so far.
    JsonPtr result(json_new_array());
    if (result == nullptr) throw std::bad_alloc();
    ++p_;
    skip_white();
    if (*p_ == ']') {
      ++p_;
      return result.release();
    }
    for (;;) {
      JsonValue* item = value(depth + 1);
      if (item == nullptr) return nullptr;
      // The item is not in the array when the push fails, so it is deleted here before the
      // exception leaves.
      if (json_array_push(result->array, item) != 0) {
        json_delete(item);
        throw std::bad_alloc();
      }
      skip_white();
      if (*p_ != ',') break;
      ++p_;
      skip_white();
      // A ']' straight after a comma ends the array, which accepts a trailing comma. "[,]" still
      // fails, because the loop asks for a value first.
      if (*p_ == ']') break;
    }
    skip_white();
    if (*p_ != ']') return fail(p_, "',' or ']'");
    ++p_;
    // Trims the storage to the item count. An empty array returned above never had any storage.
    json_array_shrink(result->array);
    return result.release();
  }

  JsonValue* object(int depth) {
    JsonPtr result(json_new_object());
    if (result == nullptr) throw std::bad_alloc();
    ++p_;
    skip_white();
    if (*p_ == '}') {
      ++p_;
      return result.release();
    }
    for (;;) {
      if (*p_ != '"') return fail(p_, "a member name in double quotes");
      const char* name_at = p_;
      JsonText name;
      if (!string(name)) return nullptr;
      if (name.find('\0') != JsonText::npos) return fail(name_at, "a member name without a zero byte");
      skip_white();
      if (*p_ != ':') return fail(p_, "':' after the member name");
      ++p_;
      JsonValue* member = value(depth + 1);
      if (member == nullptr) return nullptr;
      // A nonzero answer is reported as a repeated name at the name's opening quote. The member is
      // deleted here before the failure is recorded.
      if (json_object_add(result->object, name.data(), name.size(), member) != 0) {
        json_delete(member);
        return fail(name_at, "a member name not used before in this object");  // (or no memory)
      }
      skip_white();
      if (*p_ != ',') break;
      ++p_;
      skip_white();
      if (*p_ == '}') break;
    }
    skip_white();
    if (*p_ != '}') return fail(p_, "',' or '}'");
    ++p_;
    return result.release();
  }

  bool failed(const char* at, const char* expected) {
    fail(at, expected);
    return false;
  }

  const char* p_;
  const char* failed_at_ = nullptr;
  const char* expected_ = nullptr;
};

// Line and column (from 1) of a byte offset; a column counts characters, so the bytes that continue a
// UTF-8 sequence add nothing.
void locate(const char* text, size_t offset, JsonReadError& error) {
  error.offset = offset;
  error.line = 1;
  error.column = 1;
  // Counts every line feed before the offset, and every byte whose top two bits are not 10.
  // Example: in {"été": 01} the 0 sits at offset 10, and two of the ten bytes before it continue
  // an é, so the column is 9.
  for (size_t i = 0; i < offset; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++error.line;
      error.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++error.column;
    }
  }
}

JsonValue* parse(const char* text, JsonReadError* error = nullptr) {
  if (text == nullptr) return nullptr;
  Parser parser(text);
  JsonValue* result = nullptr;
  const char* expected = nullptr;
  // strlen runs before the limit starts, so the limit covers only the tree: a text of n bytes may
  // build at most n plus kJsonTreeAllowance bytes.
  const size_t memory_limit = std::strlen(text) + kJsonTreeAllowance;
  bool too_large = false;
  {
    // The limit sits in its own scope: reached() is read while it lives, and the thread's previous
    // limit is back in force before the error is filled in.
    JsonAllocationLimit limit(memory_limit);
    try {
      result = parser.value(0);
      expected = parser.expected();
    } catch (const std::exception&) {
      expected = "enough memory to hold the document";
    }
    too_large = limit.reached();
  }
  if (result == nullptr && error != nullptr) {
    // After an exception no failure was recorded, so the error points where the reader stopped.
    const char* at = parser.failed_at() != nullptr ? parser.failed_at() : parser.position();
    locate(text, static_cast<size_t>(at - text), *error);
    error->expected = expected != nullptr ? expected : "a value";
    error->too_large = too_large;
    // memory_limit is nonzero only when the limit was what refused.
    error->memory_limit = too_large ? memory_limit : 0;
  }
  return result;
}

// One pass of comment blanking for a start and end token.
void blank_pass(char* text, const char* start, const char* finish) {
  // Scans once, tracking string state and backslash escapes. A quote toggles the string state
  // unless it is escaped, and a backslash outside a string also escapes the next byte.
  size_t start_length = std::strlen(start);
  size_t finish_length = std::strlen(finish);
  bool escaped = false;
  bool in_string = false;
  char* p = text;
  while (*p != '\0') {
    if (escaped) {
      escaped = false;
    } else if (*p == '\\') {
      escaped = true;
    } else if (*p == '"') {
      in_string = !in_string;
    } else if (!in_string && std::strncmp(p, start, start_length) == 0) {
      std::memset(p, ' ', start_length);
      char* end = std::strstr(p + start_length, finish);
      if (end == nullptr) return;
      end += finish_length;
      std::memset(p + start_length, ' ', static_cast<size_t>(end - (p + start_length)));
      // Scanning resumes after the comment, so quotes and backslashes inside it never change the
      // string state.
      p = end;
      continue;
    }
    ++p;
  }
}

// Reads a whole regular file as text; false for a missing, unreadable or empty file and for anything else
// (a directory or device reports sizes that mean nothing, a FIFO may block, /dev/zero never ends). The text
// is sized from the file's length; one that grows meanwhile is read to its end all the same.
bool read_text_file(const char* path, JsonText& text) {
  if (path == nullptr) return false;
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the S_ISREG check just after
  // then refuses it.
  int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  // The closer runs on every return, so the descriptor is closed on each path.
  std::unique_ptr<int, void (*)(int*)> closer(&descriptor, [](int* d) { close(*d); });
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size_t used = 0;
  // The buffer is one byte larger than the reported size. A read that fills it means the file
  // grew, and the buffer then doubles. A 10-byte file reads 10 bytes into 11, and the next read
  // returns 0.
  text.resize(static_cast<size_t>(info.st_size) + 1);
  for (;;) {
    ssize_t got = read(descriptor, text.data() + used, text.size() - used);
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    used += static_cast<size_t>(got);
    if (used == text.size()) text.resize(used * 2);
  }
  // The text is cut to what was read. An empty file leaves it empty, and the function answers
  // false.
  text.resize(used);
  return !text.empty();
}

JsonValue* read_commented(JsonText& copy, JsonReadError* error = nullptr) {
  // The copy is changed in place, and its positions still match the caller's text, so a
  // JsonReadError refers to the original.
  json_blank_comments(copy.data());
  return parse(copy.c_str(), error);
}

}  // namespace

JsonValue* json_read_text(const char* text) {
  // Only this reader, and json_read_file through it, skips the three byte-order-mark bytes.
  if (text != nullptr && std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
  return parse(text);
}

JsonValue* json_read_text_commented(const char* text) { return json_read_text_commented(text, nullptr); }

JsonValue* json_read_text_commented(const char* text, JsonReadError* error) {
  if (text == nullptr) return nullptr;
  try {
    // Only the copy can throw here, because parse catches its own allocation failures. The error
    // filled in below is therefore for a copy that could not be made.
    JsonText copy(text);
    return read_commented(copy, error);
  } catch (const std::exception&) {
    if (error != nullptr) {
      *error = JsonReadError{};
      error->expected = "enough memory to hold the document";
    }
    return nullptr;
  }
}

JsonValue* json_read_text_commented_in_place(char* text, JsonReadError* error) {
  if (text == nullptr) return nullptr;
  // The caller's text keeps its spaces after the call, whether or not it parses.
  json_blank_comments(text);
  return parse(text, error);
}

JsonValue* json_read_file(const char* path) {
  try {
    JsonText text;
    // The file's buffer is allocated before parse sets its limit, so it counts against a caller's
    // limit only. A buffer that cannot grow throws, and the catch answers nullptr.
    if (!read_text_file(path, text)) return nullptr;
    return json_read_text(text.c_str());
  } catch (const std::exception&) {
    return nullptr;
  }
}

JsonValue* json_read_file_commented(const char* path) {
  try {
    JsonText text;
    if (!read_text_file(path, text)) return nullptr;
    return read_commented(text);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void json_blank_comments(char* text) {
  if (text == nullptr) return;
  // Block comments go first, so a "//" inside a block comment is gone before the line pass. The
  // line pass then blanks up to and including the line feed.
  blank_pass(text, "/*", "*/");
  blank_pass(text, "//", "\n");
}

}  // namespace kestrow
