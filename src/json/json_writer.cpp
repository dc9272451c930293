/*
 * Turns a value tree into JSON text, compact or pretty with four spaces per level. Every output is
 * made in two passes over the same writer: a Sink without a buffer only counts the bytes, then a
 * Sink with a buffer of exactly that size writes them, and the write fails when the two lengths
 * differ. String and file outputs are built on the buffer writer. Three process-wide settings, the
 * slash escape, the number format and a custom number writer, apply to every later write. A write
 * fails for absent values, unknown kinds, depth beyond kJsonMaxDepth or a number text longer than
 * 64 bytes.
 */
#include "json/json_writer.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace kestrow {
namespace {

// A number whose text needs more than 64 characters fails the whole write.
constexpr size_t kMaxNumberText = 64;

bool g_slash_escape = true;
JsonText g_number_format;  // empty: "%1.17g"
// When set, it is used instead of any format text.
JsonNumberWriter g_number_writer = nullptr;

// Collects the output, or only counts it when `out` is nullptr; writes past `capacity` set `overflow`.
struct Sink {
  char* out = nullptr;
  size_t capacity = 0;
  size_t length = 0;
  bool failed = false;

  void put(const char* text, size_t n) {
    if (out != nullptr) {
      // Comparing against capacity - length cannot wrap, since length never passes capacity; a put
      // that does not fit copies nothing and leaves length unchanged.
      if (n > capacity - length) {
        failed = true;
        return;
      }
      std::memcpy(out + length, text, n);
    }
    length += n;
  }
  void put(char c) { put(&c, 1); }
  void indent(int depth) {
    for (int i = 0; i < depth; ++i) put("    ", 4);
  }
};

// Whether a format text holds exactly one conversion of a double, so printf reads no other argument.
bool is_double_format(const char* format) {
  // Walks each conversion: "%%" is skipped, then flags, width digits and a precision, and the
  // conversion letter must be one of eEfFgGaA. "%.6f" gives one conversion; "%lf" fails at 'l',
  // "%*g" at '*', a trailing "%" at the end of text, "%f %f" counts two and "100%%" counts none.
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == '\0' || std::strchr("eEfFgGaA", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

bool write_number(Sink& sink, double number) {
  // Room for 64 characters and the terminating zero, so snprintf truncates anything longer and n
  // reports the full length for the check below.
  char text[kMaxNumberText + 1];
  int n;
  if (g_number_writer != nullptr) {
    // In the counting pass the custom writer gets nullptr and must answer only the length; it must
    // answer the same length in both passes or write_buffer fails.
    n = g_number_writer(number, sink.out == nullptr ? nullptr : text);
  } else {
    // The default keeps 17 significant digits, so 1.0 is written as 1 and 0.1 as
    // 0.10000000000000001.
    const char* format = g_number_format.empty() ? "%1.17g" : g_number_format.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    n = std::snprintf(text, sizeof text, format, number);
#pragma GCC diagnostic pop
  }
  if (n < 0 || static_cast<size_t>(n) > kMaxNumberText) return false;
  if (sink.out == nullptr) {
    sink.length += static_cast<size_t>(n);
  } else {
    sink.put(text, static_cast<size_t>(n));
  }
  return true;
}

void write_string(Sink& sink, const JsonText& text) {
  static const char kHex[] = "0123456789abcdef";
  sink.put('"');
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case 0x08: sink.put("\\b", 2); break;
      case 0x09: sink.put("\\t", 2); break;
      case 0x0A: sink.put("\\n", 2); break;
      case 0x0C: sink.put("\\f", 2); break;
      case 0x0D: sink.put("\\r", 2); break;
      case '"': sink.put("\\\"", 2); break;
      case '\\': sink.put("\\\\", 2); break;
      case '/':
        if (g_slash_escape) {
          sink.put("\\/", 2);
        } else {
          sink.put('/');
        }
        break;
      default:
        if (byte < 0x20) {
          char escape[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
          sink.put(escape, 6);
        } else {
          sink.put(c);
        }
    }
  }
  sink.put('"');
}

bool write_value(Sink& sink, const JsonValue* value, int depth, bool pretty);

bool write_container(Sink& sink, const JsonValue* value, int depth, bool pretty) {
  bool is_object = value->type == JsonTypeObject;
  // Members are written by position, which is their insertion order.
  size_t count = is_object ? value->object->count : value->array->items.size();
  sink.put(is_object ? '{' : '[');
  // An empty container stays "{}" or "[]" even in pretty mode, with no line break inside.
  if (pretty && count > 0) sink.put('\n');
  for (size_t i = 0; i < count; ++i) {
    if (pretty) sink.indent(depth + 1);
    const JsonValue* item;
    if (is_object) {
      write_string(sink, value->object->names[i]);
      sink.put(':');
      if (pretty) sink.put(' ');
      item = value->object->values[i];
    } else {
      item = value->array->items[i];
    }
    // A failure deep inside stops the write at once, and the partial output is discarded by the
    // caller.
    if (!write_value(sink, item, depth + 1, pretty)) return false;
    if (i + 1 < count) sink.put(',');
    if (pretty) sink.put('\n');
  }
  if (pretty && count > 0) sink.indent(depth);
  sink.put(is_object ? '}' : ']');
  return true;
}

bool write_value(Sink& sink, const JsonValue* value, int depth, bool pretty) {
  // The root is depth 0, so nesting beyond 2048 levels fails the whole write, which is also what
  // keeps the recursion bounded.
  if (value == nullptr || depth > kJsonMaxDepth) return false;
  switch (value->type) {
    case JsonTypeNull: sink.put("null", 4); return true;
    case JsonTypeBoolean:
      if (value->boolean) {
        sink.put("true", 4);
      } else {
        sink.put("false", 5);
      }
      return true;
    case JsonTypeNumber: return write_number(sink, value->number);
    case JsonTypeString: write_string(sink, value->text); return true;
    case JsonTypeObject:
    case JsonTypeArray: return write_container(sink, value, depth, pretty);
    default: return false;
  }
}

size_t measure(const JsonValue* value, bool pretty) {
  Sink sink;
  if (!write_value(sink, value, 0, pretty)) return 0;
  // The extra byte is for the terminating zero; the smallest valid text, such as "0", needs 2, so
  // 0 can only mean failure.
  return sink.length + 1;
}

int write_buffer(const JsonValue* value, char* buffer, size_t size, bool pretty) {
  size_t needed = measure(value, pretty);
  if (buffer == nullptr || needed == 0 || needed > size) return -1;
  // Capacity is needed - 1, leaving the last byte for the terminating zero.
  Sink sink{buffer, needed - 1, 0, false};
  // A second pass that differs from the measurement, for instance because a setting changed
  // between the passes, leaves an empty text and fails.
  if (!write_value(sink, value, 0, pretty) || sink.failed || sink.length != needed - 1) {
    buffer[0] = '\0';
    return -1;
  }
  buffer[sink.length] = '\0';
  return 0;
}

char* write_string_text(const JsonValue* value, bool pretty) {
  size_t needed = measure(value, pretty);
  if (needed == 0) return nullptr;
  char* text;
  try {
    // The block is exactly the measured size; an allocation that throws ends in nullptr, and the
    // caller releases the text with json_release_string.
    text = static_cast<char*>(json_allocate(needed));
  } catch (const std::exception&) {
    return nullptr;
  }
  if (write_buffer(value, text, needed, pretty) != 0) {
    json_release(text);
    return nullptr;
  }
  return text;
}

int write_file(const JsonValue* value, const char* path, bool pretty) {
  if (path == nullptr) return -1;
  size_t needed = measure(value, pretty);
  if (needed == 0) return -1;
  // The measured size gives the byte count to write, so the text need not be scanned for its end.
  std::unique_ptr<char, decltype(&json_release_string)> text(write_string_text(value, pretty), &json_release_string);
  if (text == nullptr) return -1;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "w"), &std::fclose);
  if (file == nullptr) return -1;
  size_t length = needed - 1;
  bool ok = std::fwrite(text.get(), 1, length, file.get()) == length;
  // Closing after release keeps the unique_ptr from closing a second time, and an error while
  // closing, such as a failed flush, also makes the write fail.
  ok = std::fclose(file.release()) == 0 && ok;
  return ok ? 0 : -1;
}

}  // namespace

// Any nonzero flag turns escaping of '/' on.
void json_set_slash_escape(int flag) { g_slash_escape = flag != 0; }

int json_set_number_format(const char* format) {
  // nullptr restores the default "%1.17g"; a rejected format keeps the previous one in force.
  if (format == nullptr) {
    g_number_format.clear();
    return 0;
  }
  if (!is_double_format(format)) return -1;
  try {
    g_number_format.assign(format);
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

// Passing nullptr returns to the format text.
void json_set_number_writer(JsonNumberWriter writer) { g_number_writer = writer; }

// Sizes include the terminating zero; 0 means the value cannot be written.
size_t json_size(const JsonValue* value) { return measure(value, false); }
size_t json_size_pretty(const JsonValue* value) { return measure(value, true); }

// size may exceed what the text needs, but must be at least json_size of the value.
int json_write_buffer(const JsonValue* value, char* buffer, size_t size) {
  return write_buffer(value, buffer, size, false);
}

int json_write_buffer_pretty(const JsonValue* value, char* buffer, size_t size) {
  return write_buffer(value, buffer, size, true);
}

char* json_write_string(const JsonValue* value) { return write_string_text(value, false); }
char* json_write_string_pretty(const JsonValue* value) { return write_string_text(value, true); }
void json_release_string(char* text) { json_release(text); }

int json_write_file(const JsonValue* value, const char* path) { return write_file(value, path, false); }
int json_write_file_pretty(const JsonValue* value, const char* path) { return write_file(value, path, true); }

}  // namespace kestrow
