#include "xml/xml_decode.h"

#include <cstring>

namespace kestrow {

namespace {

// The largest value a character reference may have: the encoding below runs out of lead-byte bits after
// 31 bits, so larger references stay as written.
constexpr std::uint32_t kMaxCharacterValue = 0x7FFFFFFF;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int digit_value(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns CR LF and lone CR into LF in place; returns the new length.
std::size_t normalise_line_ends(char* text) {
  char* write = text;
  for (const char* read = text; *read; ++read) {
    if (*read == '\r') {
      *write++ = '\n';
      if (read[1] == '\n') ++read;
    } else {
      *write++ = *read;
    }
  }
  *write = '\0';
  return static_cast<std::size_t>(write - text);
}

// The text still to scan: replacement text not yet scanned (kept reversed, so that inserting in front is
// an append) followed by the rest of the input. This keeps "scan the replacement again" linear.
struct Source {
  std::string& pending;
  const char* rest;
  const char* end;

  char peek(std::size_t i) const {
    if (i < pending.size()) return pending[pending.size() - 1 - i];
    i -= pending.size();
    return i < static_cast<std::size_t>(end - rest) ? rest[i] : '\0';
  }
  void skip(std::size_t n) {
    std::size_t from_pending = n < pending.size() ? n : pending.size();
    pending.resize(pending.size() - from_pending);
    rest += n - from_pending;
  }
  void push_front(const char* text, std::size_t length) {
    for (std::size_t i = length; i > 0; --i) pending.push_back(text[i - 1]);
  }
  bool starts_with(std::size_t at, const char* text) const {
    for (std::size_t i = 0; text[i]; ++i) {
      if (peek(at + i) != text[i]) return false;
    }
    return true;
  }
};

// Reads a character reference at the front of `source` ("&#...;"). Returns the number of bytes it takes,
// or 0 when it is malformed (no digits, no ';', value 0 or beyond 31 bits) and stays as written.
std::size_t read_character_reference(const Source& source, std::uint32_t& code) {
  int base = 10;
  std::size_t at = 2;
  if (source.peek(2) == 'x') {
    base = 16;
    at = 3;
  }
  std::uint64_t value = 0;
  for (int digit; (digit = digit_value(source.peek(at), base)) >= 0; ++at) {
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > kMaxCharacterValue) return 0;
  }
  if (value == 0 || source.peek(at) != ';') return 0;
  code = static_cast<std::uint32_t>(value);
  return at + 1;
}

const XmlEntity* find_entity(const Source& source, std::span<const XmlEntity> entities) {
  for (const XmlEntity& entity : entities) {
    if (source.starts_with(1, entity.name)) return &entity;
  }
  return nullptr;
}

// A replacement that is one valid, short character reference collapses into a single character and cannot
// expand further, so it is not charged against the expansion allowance (this keeps the predefined
// entities free).
bool is_single_character_reference(const char* value, std::size_t length) {
  if (length > 10) return false;
  std::string pending;
  Source source{pending, value, value + length};
  std::uint32_t code = 0;
  return value[0] == '&' && value[1] == '#' && read_character_reference(source, code) == length;
}

// Removes leading and trailing spaces and reduces each run of spaces to one.
void collapse_spaces(std::string& text) {
  std::size_t write = 0;
  for (std::size_t read = 0; read < text.size(); ++read) {
    if (text[read] == ' ' && (write == 0 || text[write - 1] == ' ')) continue;
    text[write++] = text[read];
  }
  if (write > 0 && text[write - 1] == ' ') --write;
  text.resize(write);
}

}  // namespace

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
    return;
  }
  int bits = 0;
  for (std::uint32_t rest = code; rest; rest >>= 1) ++bits;
  int continuation = (bits - 2) / 5;
  out.push_back(static_cast<char>((0xFFu << (7 - continuation)) | (code >> (6 * continuation))));
  for (int k = continuation - 1; k >= 0; --k) {
    out.push_back(static_cast<char>(0x80u | ((code >> (6 * k)) & 0x3Fu)));
  }
}

XmlDecoded decode_xml_text(char* text, XmlTextKind kind, std::span<const XmlEntity> entities, std::size_t& allowance) {
  XmlDecoded result;
  const bool attribute = kind == XmlTextKind::CdataAttribute || kind == XmlTextKind::TokenAttribute;
  const char entity_mark = kind == XmlTextKind::EntityValue ? '%' : '&';

  // Most pieces have nothing to decode: leave them where they are.
  const char* scan = text;
  while (*scan && *scan != '&' && *scan != entity_mark && *scan != '\r' && !(attribute && is_space(*scan))) {
    ++scan;
  }
  if (!*scan) {
    result.text = text;
    result.length = static_cast<std::size_t>(scan - text);
    return result;
  }

  std::size_t length = normalise_line_ends(text);
  const bool references = kind != XmlTextKind::Cdata;
  const bool general_entities =
      kind == XmlTextKind::CharacterData || kind == XmlTextKind::CdataAttribute || kind == XmlTextKind::TokenAttribute;

  std::string out;
  std::string pending;
  out.reserve(length);
  Source source{pending, text, text + length};
  auto is_plain = [&](char c) { return c != '&' && c != entity_mark && !(attribute && is_space(c)); };
  for (;;) {
    if (pending.empty()) {
      // Copy a run of ordinary input in one go.
      const char* run = source.rest;
      while (run < source.end && is_plain(*run)) ++run;
      out.append(source.rest, run);
      source.rest = run;
    }
    char c = source.peek(0);
    if (c == '\0') break;
    if (c == '&' && references && source.peek(1) == '#') {
      std::uint32_t code = 0;
      if (std::size_t taken = read_character_reference(source, code)) {
        append_utf8(out, code);
        source.skip(taken);
      } else {
        out.push_back(c);
        source.skip(1);
      }
      continue;
    }
    if (c == entity_mark && (general_entities || kind == XmlTextKind::EntityValue)) {
      if (const XmlEntity* entity = find_entity(source, entities)) {
        std::size_t value_length = std::strlen(entity->value);
        if (!is_single_character_reference(entity->value, value_length)) {
          if (value_length > allowance) {
            result.over_budget = true;
            break;
          }
          allowance -= value_length;
        }
        source.skip(1 + std::strlen(entity->name));
        source.push_front(entity->value, value_length);
        continue;
      }
    }
    out.push_back(attribute && is_space(c) ? ' ' : c);
    source.skip(1);
  }
  if (kind == XmlTextKind::TokenAttribute) collapse_spaces(out);

  result.length = out.size();
  if (out.size() <= length) {
    std::memcpy(text, out.data(), out.size());
    text[out.size()] = '\0';
    result.text = text;
  } else {
    result.grown.reset(new char[out.size() + 1]);
    std::memcpy(result.grown.get(), out.data(), out.size() + 1);
    result.text = result.grown.get();
  }
  return result;
}

}  // namespace kestrow
