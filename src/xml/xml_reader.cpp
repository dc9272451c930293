/*
 * Parses XML in place: parse_xml_buffer converts UTF-16 input into a document-owned UTF-8 copy,
 * cuts the text at its first NUL, checks its size and calls parse_text. parse_text records line
 * ends, replaces the last byte with a terminator (kept in XmlParser::last_byte so closes() still
 * sees a final '>') and walks the text from '<' to '<'. DocumentReader::construct hands each
 * construct to its handler. Start and end tags move document.current and push or pop one
 * ChildTails per open element, so children are appended in constant time to the document-order,
 * same-name and first-of-name chains. Text between constructs is decoded and concatenated into the
 * current element, and XmlParser::fail keeps only the first error with its line, leaving the
 * partial tree.
 */
#include "xml/xml_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "xml/xml_decode.h"
#include "xml/xml_parser.h"

namespace kestrow {

namespace {

// strncmp stops at the text's NUL, so a prefix longer than the rest of the text simply does not
// match.
bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Bytes from 0x80 upward count as name starts, so UTF-8 names are accepted. Digits, '-' and '.'
// are not, so "<1/>" reports "unexpected <".
bool is_name_start(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// UTF-16 text (after its two-byte mark) as UTF-8. Any unit in the surrogate range takes the next unit
// with it as the low half, whatever that unit is.
std::string utf16_to_utf8(const unsigned char* bytes, std::size_t length, bool big_endian) {
  // The two mark bytes are skipped and an odd trailing byte is dropped: length 7 gives (7-2)/2 = 2
  // units.
  std::size_t units = length >= 2 ? (length - 2) / 2 : 0;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const unsigned char* at = bytes + 2 + 2 * i;
    return big_endian ? (at[0] << 8 | at[1]) : (at[1] << 8 | at[0]);
  };
  std::string out;
  // One unit yields at most three UTF-8 bytes, and a surrogate pair yields four bytes from two
  // units.
  out.reserve(units * 3);
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDFFF && i + 1 < units) {
      // Example: 0xD83D then 0xDE00 gives ((0x3D << 10) | 0x200) + 0x10000 = 0x1F600. A surrogate
      // in the last unit has no partner and is passed to append_utf8 unchanged.
      code = (((code & 0x3FF) << 10) | (unit(++i) & 0x3FF)) + 0x10000;
    }
    append_utf8(out, code);
  }
  return out;
}

// Where the next child of an open element goes. The reader only ever appends, so keeping the tails of
// the three chains makes each insertion constant time however many children an element has. The last
// element of the first name is kept apart, so that an element with children of one name needs no map.
struct ChildTails {
  // Tail of the next_in_order chain, or nullptr before the first child.
  XmlNode* last_in_order = nullptr;
  // Tail of the next_other_name chain, which holds the first child of each name.
  XmlNode* last_first_of_name = nullptr;
  // The name that claimed the single-name slot; it is reset whenever the slot is empty.
  std::string_view first_name;
  XmlNode* last_of_first_name = nullptr;
  // Newest child of every name other than first_name.
  std::unordered_map<std::string_view, XmlNode*> last_of_name;

  // The last child named `name` so far (nullptr if none); `child` takes its place.
  XmlNode* replace_last(std::string_view name, XmlNode* child) {
    // The first child always takes this slot. Example for children g, path, g: the first g gets
    // nullptr, path is added to the map and gets nullptr, and the second g gets the first g back.
    if (!last_of_first_name || name == first_name) {
      first_name = name;
      return std::exchange(last_of_first_name, child);
    }
    // try_emplace inserts only for a name not yet seen; that case returns nullptr, and the caller
    // then links the child into the first-of-name chain.
    auto [at, added] = last_of_name.try_emplace(name, child);
    return added ? nullptr : std::exchange(at->second, child);
  }
};

// The reader of the document proper: one construct per '<'.
struct DocumentReader {
  XmlParser& parser;
  XmlDocument& document;
  // back() always belongs to document.current's children: open_element pushes and close_element
  // pops.
  std::vector<ChildTails> open_elements;  // one per element from the root to `current`

  char* construct(char* start);
  char* start_tag(char* start);
  char* end_tag(char* start);
  char* comment(char* start);
  char* cdata(char* start);
  char* doctype(char* start);
  char* instruction(char* start);
  bool read_attribute_value(XmlAttribute& attribute, char* value, XmlTextKind kind, const char* start);
  void open_element(char* name, std::size_t name_length, std::vector<XmlAttribute>&& attributes);
  void append_child(XmlNode* parent, XmlNode* child, std::string_view name);
  void close_element();
  bool add_text(char* piece, std::size_t length, XmlTextKind kind, const char* at);
};

// Dispatches on the character after '<'; returns where the construct stopped (its '>' or the end of the
// text), or nullptr after an error.
char* DocumentReader::construct(char* start) {
  // Prefix checks come in this order so that a name start is a start tag. Any other '!' construct
  // falls through to "unexpected <".
  if (is_name_start(*start)) return start_tag(start);
  if (*start == '/') return end_tag(start);
  if (starts_with(start, "!--")) return comment(start);
  if (starts_with(start, "![CDATA[")) return cdata(start);
  if (starts_with(start, "!DOCTYPE")) return doctype(start);
  if (*start == '?') return instruction(start);
  parser.fail(start, "unexpected <");
  return nullptr;
}

char* DocumentReader::start_tag(char* start) {
  // current becomes nullptr once the root closes, because the root has no parent. A second
  // top-level element lands here.
  if (!document.current) {
    parser.fail(start, "markup outside of root element");
    return nullptr;
  }
  char* name = start;
  char* p = start;
  while (*p && !is_xml_space(*p) && *p != '/' && *p != '>') ++p;
  // The length is taken before trailing spaces are overwritten; the name itself gets its
  // terminator from a space, '/' or the construct's end.
  auto name_length = static_cast<std::size_t>(p - name);
  while (is_xml_space(*p)) *p++ = '\0';

  std::vector<XmlAttribute> attributes;
  const XmlElementDefaults* defaults = nullptr;
  // ATTLIST defaults are looked up only when attributes follow. In that case the name stopped at a
  // space that was overwritten, so it is already NUL-terminated.
  if (*p && *p != '/' && *p != '>') defaults = find_element_defaults(document, name);
  while (*p && *p != '/' && *p != '>') {
    // An attribute with no quoted value ("bare") keeps the value it was constructed with.
    XmlAttribute& attribute = attributes.emplace_back();
    attribute.name = p;
    while (*p && !is_xml_space(*p) && *p != '=' && *p != '/' && *p != '>') ++p;
    // The '=' or space ends the name, and any mix of spaces and '=' is skipped, so "spaced = 'x'"
    // reads as spaced="x".
    if (*p == '=' || is_xml_space(*p)) {
      *p++ = '\0';
      while (is_xml_space(*p) || *p == '=') ++p;
    }
    if (*p == '"' || *p == '\'') {
      char quote = *p;
      // The first matching quote ends the value, so 'it''s' yields "it" and the text after it is
      // read as a further attribute name.
      char* close = std::strchr(p + 1, quote);
      if (!close) {
        parser.fail(start, std::string("missing ") + quote);
        return nullptr;
      }
      *close = '\0';
      // A type declared in the ATTLIST changes how the decoder treats the value; undeclared
      // attributes are decoded as CDATA.
      XmlTextKind kind = XmlTextKind::CdataAttribute;
      if (defaults) {
        for (const XmlAttributeDefault& declared : defaults->attributes) {
          if (std::strcmp(declared.name, attribute.name) == 0) {
            kind = declared.kind;
            break;
          }
        }
      }
      // The value is decoded in place between the quotes; its closing quote is already a NUL.
      if (!read_attribute_value(attribute, p + 1, kind, start)) return nullptr;
      p = close + 1;
    }
    while (is_xml_space(*p)) ++p;
  }

  // The '/' is overwritten, and the byte after it must close the tag, so "<a/ >" fails. The empty
  // element is opened and closed at once, so it gets its node and chain links like any other
  // element.
  if (*p == '/') {
    *p++ = '\0';
    if (!parser.closes(p)) {
      parser.fail(start, "missing >");
      return nullptr;
    }
    open_element(name, name_length, std::move(attributes));
    close_element();
    return p;
  }
  if (!parser.closes(p)) {
    parser.fail(start, "missing >");
    return nullptr;
  }
  open_element(name, name_length, std::move(attributes));
  return p;
}

bool DocumentReader::read_attribute_value(XmlAttribute& attribute, char* value, XmlTextKind kind, const char* start) {
  // expansion_left is one allowance for the whole document, drawn down by every value and text
  // piece that is decoded.
  XmlDecoded decoded = decode_xml_text(value, kind, document.entities, document.expansion_left);
  if (decoded.over_budget) return parser.fail(start, "entity expansion too large");
  attribute.value = decoded.text;
  // Decoded text points into the buffer unless it grew; grown storage moves into the attribute so
  // it lives as long as the node.
  if (decoded.grown) {
    attribute.owned_value = std::move(decoded.grown);
    attribute.flags |= ATTRIBUTE_VALUE_OWNED;
  }
  return true;
}

void DocumentReader::open_element(char* name, std::size_t name_length, std::vector<XmlAttribute>&& attributes) {
  XmlNode* parent = document.current;
  XmlNode* node = parent;
  // The document record is itself the root element: the first start tag only names it. Each later
  // start tag adds a node and links it under the current element.
  if (parent->name) {
    node = &document.nodes.emplace_back();
    append_child(parent, node, std::string_view(name, name_length));
  }
  node->name = name;
  node->attributes = std::move(attributes);
  // Gives the new element empty tails for its own children.
  open_elements.emplace_back();
  document.current = node;
}

// Links `child` in as the last child of `parent`, as insert_xml_node() would for an offset not below any
// sibling's.
void DocumentReader::append_child(XmlNode* parent, XmlNode* child, std::string_view name) {
  ChildTails& tails = open_elements.back();
  child->parent = parent;
  // The child's offset is the parent's text length so far, which marks where it stands in the
  // concatenated text: in "one<b/>" b gets offset 3.
  child->text_offset = static_cast<std::uint32_t>(parent->text_length);
  if (tails.last_in_order) {
    tails.last_in_order->next_in_order = child;
  } else {
    parent->first_child = child;
  }
  tails.last_in_order = child;
  // A name already seen only extends that name's chain; a new name also joins the first-of-name
  // chain.
  if (XmlNode* previous = tails.replace_last(name, child)) {
    previous->next_same_name = child;
    return;
  }
  if (tails.last_first_of_name) tails.last_first_of_name->next_other_name = child;
  tails.last_first_of_name = child;
}

void DocumentReader::close_element() {
  // Popping first keeps back() paired with the parent that becomes current.
  open_elements.pop_back();
  document.current = document.current->parent;
}

char* DocumentReader::end_tag(char* start) {
  char* name = start + 1;
  char* p = name;
  while (*p && !is_xml_space(*p) && *p != '>') ++p;
  char* name_end = p;
  while (is_xml_space(*p)) ++p;
  if (!parser.closes(p)) {
    parser.fail(start, "missing >");
    return nullptr;
  }
  std::string_view closing(name, static_cast<std::size_t>(name_end - name));
  XmlNode* open = document.current;
  // Before the root opens, current is the unnamed document, so a leading "</a>" fails here too.
  // The string_view is compared with open->name up to that name's NUL.
  if (!open || !open->name || closing != open->name) {
    parser.fail(start, "unexpected closing tag </" + std::string(closing) + ">");
    return nullptr;
  }
  // A '>' right after the name is overwritten once the construct is done.
  if (name_end != p) *name_end = '\0';
  close_element();
  return p;
}

char* DocumentReader::comment(char* start) {
  // The first "--" must be directly followed by the close, so "<!-- x -- y -->" is reported
  // unclosed; "<!---->" finds "--" right at start + 3.
  char* dashes = std::strstr(start + 3, "--");
  if (!dashes || !parser.closes(dashes + 2)) {
    parser.fail(start, "unclosed <!--");
    return nullptr;
  }
  // The comment's text is dropped; the returned '>' is overwritten by the caller.
  return dashes + 2;
}

char* DocumentReader::cdata(char* start) {
  // Skips "![CDATA[".
  char* body = start + 8;
  char* close = std::strstr(body, "]]>");
  if (!close) {
    parser.fail(start, "unclosed <![CDATA[");
    return nullptr;
  }
  *close = '\0';
  // The Cdata kind keeps references literal, so "&lt;" inside the section stays as written.
  if (!add_text(body, static_cast<std::size_t>(close - body), XmlTextKind::Cdata, start)) return nullptr;
  return close + 2;
}

char* DocumentReader::doctype(char* start) {
  char* p = start + 8;
  char* open = nullptr;
  // The first '[' opens the internal subset. A '>' ends the declaration only before any '['; after
  // it, only a ']' followed by optional spaces and '>' ends it. strpbrk does not see a '>' that
  // was the text's last byte, so a text that ends with its DOCTYPE reports it unclosed.
  for (;;) {
    p = std::strpbrk(p, "[]>");
    if (!p) {
      parser.fail(start, "unclosed <!DOCTYPE");
      return nullptr;
    }
    if (*p == '[') {
      if (!open) open = p;
    } else if (*p == '>') {
      if (!open) return p;
    } else if (open) {
      char* after = p + 1;
      while (is_xml_space(*after)) ++after;
      if (*after == '>') {
        *p = '\0';
        // The ']' becomes the subset's terminator, and read_internal_subset works on the subset in
        // place.
        if (!parser.read_internal_subset(open + 1)) return nullptr;
        return after;
      }
    }
    ++p;
  }
}

char* DocumentReader::instruction(char* start) {
  char* body = start + 1;
  for (char* mark = std::strchr(body, '?'); mark; mark = std::strchr(mark + 1, '?')) {
    // A '?' not followed by '>' belongs to the body, and the search goes on. The end of the text
    // counts as '>' when that was the replaced last byte.
    if (mark[1] == '>' || (mark[1] == '\0' && parser.last_byte == '>')) {
      parser.record_instruction(body, static_cast<std::size_t>(mark - body));
      return mark + 1;
    }
  }
  parser.fail(start, "unclosed <?");
  return nullptr;
}

bool DocumentReader::add_text(char* piece, std::size_t length, XmlTextKind kind, const char* at) {
  XmlNode* node = document.current;
  // Text before the root or after it closes, and empty pieces, are ignored.
  if (!node || !node->name || length == 0) return true;
  // This overwrites the '<' that follows character data; the main loop only reads from the byte
  // after that '<', so nothing is lost.
  piece[length] = '\0';
  XmlDecoded decoded = decode_xml_text(piece, kind, document.entities, document.expansion_left);
  if (decoded.over_budget) return parser.fail(at, "entity expansion too large");
  // A single piece that did not grow stays in the buffer without a copy; a second piece or grown
  // text moves everything into owned_text.
  if (node->text_length == 0 && !decoded.grown) {
    node->text = decoded.text;
    node->text_length = decoded.length;
    return true;
  }
  // The existing piece is copied only once; after that, pieces are appended.
  if (!(node->flags & TEXT_OWNED)) {
    node->owned_text.assign(node->text, node->text_length);
    node->flags |= TEXT_OWNED;
  }
  node->owned_text.append(decoded.text, decoded.length);
  // text is re-pointed after every append because the string may reallocate.
  node->text = node->owned_text.c_str();
  node->text_length = node->owned_text.size();
  return true;
}

void parse_text(XmlParser& parser, char* text, std::size_t length) {
  XmlDocument& document = parser.document;
  document.text_start = text;
  document.text_end = text + length;
  if (length == 0) {
    parser.fail(text, "root tag missing");
    return;
  }
  // Error lines are counted in the text as given: parsing rewrites it in place (NULs over whitespace,
  // decoded values), which would lose or add line ends.
  for (const char* lf = text; (lf = static_cast<const char*>(std::memchr(lf, '\n', document.text_end - lf))); ++lf) {
    // memchr scans forward, so the offsets are ascending, which the lower_bound in fail relies on.
    parser.line_ends.push_back(static_cast<std::size_t>(lf - text));
  }
  parser.last_byte = text[length - 1];
  // Terminating the text lets strchr and strstr run without a length; last_byte remembers a final
  // '>' for closes().
  text[length - 1] = '\0';

  DocumentReader reader{parser, document, {}};
  char* lt = std::strchr(text, '<');
  if (!lt) {
    parser.fail(document.text_end, "root tag missing");
    return;
  }
  while (lt) {
    char* p = reader.construct(lt + 1);
    // nullptr means an error. A NUL means the construct reached the replaced last byte, so the
    // text is done.
    if (!p || *p == '\0') break;
    *p++ = '\0';
    if (*p == '<') {
      lt = p;
      continue;
    }
    lt = *p ? std::strchr(p, '<') : nullptr;
    // Text after the last construct, with no '<' behind it, is dropped.
    if (lt && !reader.add_text(p, static_cast<std::size_t>(lt - p), XmlTextKind::CharacterData, p)) return;
  }
  // A null current means the root was opened and closed, which is success. An unnamed current
  // means no start tag was ever read. Otherwise the message names the innermost open element.
  if (!document.error.empty() || !document.current) return;
  if (!document.name) {
    parser.fail(document.text_end, "root tag missing");
  } else {
    parser.fail(document.text_end, "unclosed tag <" + std::string(document.current->name) + ">");
  }
}

}  // namespace

bool XmlParser::fail(const char* at, std::string_view message) {
  // Only the first error is kept, and later calls still return false, so callers can write `return
  // parser.fail(...)`.
  if (!document.error.empty()) return false;
  std::size_t line = 1;
  if (at && document.text_start && at >= document.text_start) {
    auto offset = static_cast<std::size_t>(at - document.text_start);
    line += static_cast<std::size_t>(std::lower_bound(line_ends.begin(), line_ends.end(), offset) - line_ends.begin());
  }
  std::string error = "[error near line " + std::to_string(line) + "]: ";
  error.append(message);
  // Long messages, such as a closing tag with a huge name, are cut to 127 bytes.
  if (error.size() > 127) error.resize(127);
  document.error = std::move(error);
  return false;
}

const char* XmlParser::keep(std::unique_ptr<char[]> text) {
  // The pointer comes from the unique_ptr, so it stays valid when the vector reallocates.
  document.strings.push_back(std::move(text));
  return document.strings.back().get();
}

void XmlParser::record_instruction(char* text, std::size_t length) {
  // This overwrites the '?' of the closing "?>".
  text[length] = '\0';
  char* target = text;
  char* body = text;
  while (*body && !is_xml_space(*body)) ++body;
  // The target runs to the first space. An instruction with no body, such as "<?empty?>", gets an
  // empty body.
  if (*body) {
    *body++ = '\0';
    while (is_xml_space(*body)) ++body;
  }
  // The XML declaration is not recorded; only a "standalone" value starting with "yes" is taken
  // from it, found by plain substring search.
  if (std::strcmp(target, "xml") == 0) {
    if (const char* at = std::strstr(body, "standalone")) {
      at += std::strlen("standalone");
      while (is_xml_space(*at) || *at == '=' || *at == '"' || *at == '\'') ++at;
      if (starts_with(at, "yes")) document.standalone = 1;
    }
    return;
  }
  auto list = std::find_if(document.instructions.begin(), document.instructions.end(),
                           [&](const XmlInstructions& l) { return std::strcmp(l.target, target) == 0; });
  if (list == document.instructions.end()) {
    // Each target gets one list, and the lists keep the order in which targets first appear.
    list = document.instructions.insert(list, XmlInstructions{target, {}, {}});
  }
  list->texts.push_back(body);
  // document.name is set only once the root start tag is read, so '<' marks an instruction before
  // the root and '>' one inside or after it.
  list->positions.push_back(document.name ? '>' : '<');
}

XmlDocumentPtr parse_xml_buffer(char* text, std::size_t length) {
  XmlDocumentPtr document = new_xml_document(nullptr);
  if (!document) return nullptr;
  // buffer keeps the caller's pointer even when parsing runs on utf8_copy.
  document->buffer = text;
  XmlParser parser{*document, '\0', {}};
  try {
    if (!text) length = 0;
    // Only the first byte is checked: 0xFE means big-endian and 0xFF little-endian.
    if (length > 0 && (static_cast<unsigned char>(text[0]) == 0xFE || static_cast<unsigned char>(text[0]) == 0xFF)) {
      std::string utf8 =
          utf16_to_utf8(reinterpret_cast<unsigned char*>(text), length, static_cast<unsigned char>(text[0]) == 0xFE);
      // The copy belongs to the document because the tree points into it.
      document->utf8_copy.reset(new char[utf8.size() + 1]);
      std::memcpy(document->utf8_copy.get(), utf8.c_str(), utf8.size() + 1);
      text = document->utf8_copy.get();
      length = utf8.size();
    }
    // A NUL inside the given length ends the text there.
    if (length > 0) length = strnlen(text, length);
    if (length > kMaxXmlLength) {
      parser.fail(nullptr, "document too large");
      return document;
    }
    parse_text(parser, text, length);
  } catch (const std::bad_alloc&) {
    parser.fail(nullptr, "out of memory");
  }
  return document;
}

}  // namespace kestrow
