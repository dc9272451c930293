// The internal DTD subset: entity declarations and ATTLIST attribute types and defaults.

#include <cstring>
#include <vector>

#include "xml/xml_decode.h"
#include "xml/xml_parser.h"

namespace kestrow {

namespace {

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

char* skip_spaces(char* p) {
  while (is_xml_space(*p)) ++p;
  return p;
}

char* skip_word(char* p) {
  while (*p && !is_xml_space(*p) && *p != '>') ++p;
  return p;
}

// The index of the first entity whose name (with its ';') begins `text`, or -1.
long find_entity_index(const std::vector<XmlEntity>& entities, const char* text) {
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (starts_with(text, entities[i].name)) return static_cast<long>(i);
  }
  return -1;
}

// Whether expanding `value` would ever reach a reference to `name` (given with its ';'), following the
// general entities it names. Each entity is visited once, so nested declarations stay cheap to check.
bool refers_to(const std::vector<XmlEntity>& entities, const char* name, const char* value) {
  std::vector<char> visited(entities.size(), 0);
  std::vector<const char*> pending{value};
  while (!pending.empty()) {
    const char* text = pending.back();
    pending.pop_back();
    for (const char* amp = std::strchr(text, '&'); amp; amp = std::strchr(amp + 1, '&')) {
      if (starts_with(amp + 1, name)) return true;
      long index = find_entity_index(entities, amp + 1);
      if (index >= 0 && !visited[static_cast<std::size_t>(index)]) {
        visited[static_cast<std::size_t>(index)] = 1;
        pending.push_back(entities[static_cast<std::size_t>(index)].value);
      }
    }
  }
  return false;
}

// Reads one subset: its declarations in order, with a table of parameter entities of its own.
struct SubsetReader {
  XmlParser& parser;
  XmlDocument& document;
  std::vector<XmlEntity> parameter_entities;

  char* entity(char* declaration);
  char* attlist(char* declaration);
  char* attribute_definition(char* p, XmlElementDefaults& entry, bool& malformed);
};

// Returns where scanning goes on, or nullptr when the scan of the subset ends with an error.
char* SubsetReader::entity(char* declaration) {
  char* p = skip_spaces(declaration + std::strlen("<!ENTITY"));
  bool parameter = *p == '%';
  while (is_xml_space(*p) || *p == '%') ++p;
  char* name = p;
  while (*p && !is_xml_space(*p)) ++p;
  if (!*p) {
    parser.fail(declaration, "write past buffer (<!ENTITY)");
    return nullptr;
  }
  std::string table_name(name, static_cast<std::size_t>(p - name));
  table_name += ';';
  p = skip_spaces(p + 1);
  if (*p != '"' && *p != '\'') {
    // An external entity: nothing to expand here.
    char* end = std::strchr(p, '>');
    return end ? end + 1 : p + std::strlen(p);
  }
  char* value = p + 1;
  char* close = std::strchr(value, *p);
  if (!close) {
    parser.fail(declaration, "write past buffer (<!ENTITY)");
    return nullptr;
  }
  *close = '\0';
  XmlDecoded decoded = decode_xml_text(value, XmlTextKind::EntityValue, parameter_entities, document.expansion_left);
  if (decoded.over_budget) {
    parser.fail(declaration, "entity expansion too large");
    return nullptr;
  }
  if (refers_to(document.entities, table_name.c_str(), decoded.text)) {
    parser.fail(declaration, "circular entity declaration &" + table_name);
    return nullptr;
  }
  std::unique_ptr<char[]> kept_name(new char[table_name.size() + 1]);
  std::memcpy(kept_name.get(), table_name.c_str(), table_name.size() + 1);
  XmlEntity entry{parser.keep(std::move(kept_name)),
                  decoded.grown ? parser.keep(std::move(decoded.grown)) : decoded.text};
  (parameter ? parameter_entities : document.entities).push_back(entry);
  return close + 1;
}

char* SubsetReader::attlist(char* declaration) {
  char* p = skip_spaces(declaration + std::strlen("<!ATTLIST"));
  if (!*p) {
    parser.fail(declaration, "unclosed <!ATTLIST");
    return nullptr;
  }
  char* element = p;
  while (*p && !is_xml_space(*p) && *p != '>') ++p;
  if (*p == '>') return p + 1;
  if (*p) *p++ = '\0';
  XmlElementDefaults* entry = find_element_defaults(document, element);
  if (!entry) {
    document.attribute_defaults.push_back(XmlElementDefaults{element, {}});
    entry = &document.attribute_defaults.back();
  }
  bool malformed = false;
  for (p = skip_spaces(p); *p && *p != '>' && !malformed; p = skip_spaces(p)) {
    p = attribute_definition(p, *entry, malformed);
  }
  // A malformed definition fails the parse, but the rest of the subset is still read from where it
  // stopped.
  if (malformed) parser.fail(declaration, "malformed <!ATTLIST");
  return p;
}

// Reads "name type default" at `p` and returns the position after it, or where it stopped when it is
// malformed.
char* SubsetReader::attribute_definition(char* p, XmlElementDefaults& entry, bool& malformed) {
  char* name = p;
  while (*p && !is_xml_space(*p)) ++p;
  if (!*p) {
    malformed = true;
    return p;
  }
  *p = '\0';
  p = skip_spaces(p + 1);

  XmlTextKind kind = XmlTextKind::TokenAttribute;
  if (starts_with(p, "CDATA")) {
    kind = XmlTextKind::CdataAttribute;
    p += 5;
  } else {
    if (starts_with(p, "NOTATION")) p = skip_spaces(p + 8);
    if (*p == '(') {
      char* close = std::strchr(p, ')');
      if (!close) {
        malformed = true;
        return p + 1;
      }
      p = close;
    } else {
      p = skip_word(p);
    }
  }
  while (is_xml_space(*p) || *p == ')') ++p;
  if (starts_with(p, "#FIXED")) p = skip_spaces(p + 6);

  if (*p == '#') {
    if (kind == XmlTextKind::TokenAttribute) entry.attributes.push_back({name, nullptr, kind});
    return skip_word(p);
  }
  char* close = (*p == '"' || *p == '\'') ? std::strchr(p + 1, *p) : nullptr;
  if (!close) {
    malformed = true;
    return *p ? p + 1 : p;
  }
  *close = '\0';
  XmlDecoded decoded = decode_xml_text(p + 1, kind, document.entities, document.expansion_left);
  if (decoded.over_budget) {
    // Reported like a malformed definition would be, but with its own text.
    parser.fail(p, "entity expansion too large");
  }
  entry.attributes.push_back({name, decoded.grown ? parser.keep(std::move(decoded.grown)) : decoded.text, kind});
  return close + 1;
}

}  // namespace

XmlElementDefaults* find_element_defaults(XmlDocument& document, const char* element) {
  for (XmlElementDefaults& entry : document.attribute_defaults) {
    if (std::strcmp(entry.element, element) == 0) return &entry;
  }
  return nullptr;
}

bool XmlParser::read_internal_subset(char* subset) {
  SubsetReader reader{*this, document, {}};
  char* p = subset;
  while ((p = std::strpbrk(p, "<%"))) {
    if (*p == '%') {
      // A parameter-entity reference between declarations would pull in declarations from elsewhere;
      // a standalone document promises there are none worth reading, anything else stops here.
      if (!document.standalone) break;
      ++p;
    } else if (starts_with(p, "<!ENTITY")) {
      p = reader.entity(p);
    } else if (starts_with(p, "<!ATTLIST")) {
      p = reader.attlist(p);
    } else if (starts_with(p, "<!--")) {
      char* end = std::strstr(p + 4, "-->");
      p = end ? end + 3 : nullptr;
    } else if (starts_with(p, "<?")) {
      char* end = std::strstr(p + 2, "?>");
      if (end) record_instruction(p + 2, static_cast<std::size_t>(end - (p + 2)));
      p = end ? end + 2 : nullptr;
    } else {
      char* end = std::strchr(p + 1, '>');
      p = end ? end + 1 : nullptr;
    }
    if (!p) break;
  }
  return document.error.empty();
}

}  // namespace kestrow
