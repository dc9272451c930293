#include "json/json_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kestrow {
namespace {

constexpr int32_t kEmptyCell = -1;

// Where a probe ended: the member found (or -1), and the cell holding it or the free cell where a new
// member goes (-1 when the table has none).
struct Probe {
  int64_t cell = -1;
  int64_t member = -1;
};

uint32_t name_hash(const char* name, size_t length) {
  uint32_t hash = 5381;
  for (size_t i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(name[i]);
    if (byte == 0) break;
    hash = hash * 33u + byte;
  }
  return hash;
}

Probe probe(const JsonObject& object, const char* name, size_t length, uint32_t hash) {
  size_t capacity = object.cells.size();
  size_t mask = capacity - 1;
  for (size_t i = 0; i < capacity; ++i) {
    size_t cell = ((hash & mask) + i) & mask;
    int32_t member = object.cells[cell];
    if (member == kEmptyCell) return {static_cast<int64_t>(cell), -1};
    const JsonText& candidate = object.names[static_cast<size_t>(member)];
    if (object.hashes[static_cast<size_t>(member)] == hash && candidate.size() == length &&
        std::memcmp(candidate.data(), name, length) == 0) {
      return {static_cast<int64_t>(cell), member};
    }
  }
  return {};
}

JsonValue* find_n(const JsonObject* object, const char* name, size_t length) {
  if (object == nullptr || name == nullptr) return nullptr;
  Probe found = probe(*object, name, length, name_hash(name, length));
  return found.member < 0 ? nullptr : object->values[static_cast<size_t>(found.member)];
}

// Doubles the cell table (at least 16 cells) and re-indexes every member in member order. Every
// allocation happens before the object is touched, so a failure leaves it as it was.
void grow(JsonObject& object) {
  size_t capacity = std::max<size_t>(16, object.cells.size() * 2);
  size_t members = capacity * 7 / 10;
  JsonVector<int32_t> cells(capacity, kEmptyCell);
  object.names.reserve(members);
  object.values.reserve(members);
  object.hashes.reserve(members);
  object.cell_positions.reserve(members);
  size_t mask = capacity - 1;
  for (size_t m = 0; m < object.count; ++m) {
    size_t cell = object.hashes[m] & mask;
    while (cells[cell] != kEmptyCell) cell = (cell + 1) & mask;
    cells[cell] = static_cast<int32_t>(m);
    object.cell_positions[m] = static_cast<uint32_t>(cell);
  }
  object.cells.swap(cells);
  object.member_capacity = members;
}

// Appends a member whose name is known to be absent. May throw std::bad_alloc before anything changes.
void append_member(JsonObject& object, JsonText&& name, uint32_t hash, JsonValue* value) {
  if (object.count >= object.member_capacity) grow(object);
  Probe slot = probe(object, name.data(), name.size(), hash);
  if (slot.cell < 0) throw std::bad_alloc();  // cannot happen below the 7/10 fill
  // The member arrays have room for member_capacity entries, so these do not allocate.
  object.names.push_back(std::move(name));
  object.values.push_back(value);
  object.hashes.push_back(hash);
  object.cell_positions.push_back(static_cast<uint32_t>(slot.cell));
  object.cells[static_cast<size_t>(slot.cell)] = static_cast<int32_t>(object.count);
  ++object.count;
  value->parent = object.owner;
}

// Whether putting `value` into the container owned by `owner` would make the tree hold itself.
bool would_cycle(const JsonValue* owner, const JsonValue* value) {
  for (const JsonValue* v = owner; v != nullptr; v = v->parent) {
    if (v == value) return true;
  }
  return false;
}

bool can_insert(const JsonValue* owner, const JsonValue* value) {
  return value != nullptr && value->parent == nullptr && !would_cycle(owner, value);
}

void release_tree(JsonValue* value);

// Removes member `position`: the last member takes its place, and the probe sequences are closed again
// by shifting later cells back into the hole. The value is released, or only detached.
void remove_member(JsonObject& object, size_t position, bool release) {
  size_t capacity = object.cells.size();
  size_t mask = capacity - 1;
  size_t erased_cell = object.cell_positions[position];
  JsonValue* value = object.values[position];
  size_t last = object.count - 1;
  if (position != last) {
    object.names[position] = std::move(object.names[last]);
    object.values[position] = object.values[last];
    object.hashes[position] = object.hashes[last];
    object.cell_positions[position] = object.cell_positions[last];
    object.cells[object.cell_positions[position]] = static_cast<int32_t>(position);
  }
  object.names.pop_back();
  object.values.pop_back();
  object.hashes.pop_back();
  object.cell_positions.pop_back();
  --object.count;

  size_t hole = erased_cell;
  for (size_t step = 1; step < capacity; ++step) {
    size_t j = (erased_cell + step) & mask;
    int32_t member = object.cells[j];
    if (member == kEmptyCell) break;
    size_t home = object.hashes[static_cast<size_t>(member)] & mask;
    if ((j > hole && (home <= hole || home > j)) || (j < hole && home <= hole && home > j)) {
      object.cells[hole] = member;
      object.cell_positions[static_cast<size_t>(member)] = static_cast<uint32_t>(hole);
      hole = j;
    }
  }
  object.cells[hole] = kEmptyCell;

  if (release) {
    release_tree(value);
  } else {
    value->parent = nullptr;
  }
}

// Takes `value` out of its container without releasing it.
void detach(JsonValue* value) {
  JsonValue* parent = value->parent;
  if (parent == nullptr) return;
  if (parent->type == JsonTypeObject) {
    JsonObject& object = *parent->object;
    for (size_t m = 0; m < object.count; ++m) {
      if (object.values[m] == value) {
        remove_member(object, m, false);
        return;
      }
    }
  } else if (parent->type == JsonTypeArray) {
    auto& items = parent->array->items;
    auto it = std::find(items.begin(), items.end(), value);
    if (it != items.end()) items.erase(it);
  }
  value->parent = nullptr;
}

JsonValue* new_value(int type) {
  try {
    JsonValue* value = json_create<JsonValue>();
    value->type = type;
    return value;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Releases one value's own storage; its children must already be gone.
void destroy_node(JsonValue* value) {
  json_destroy(value->object);
  json_destroy(value->array);
  json_destroy(value);
}

// Takes the last child out of a container value without releasing it; nullptr when there is none.
JsonValue* take_last_child(JsonValue* value) {
  if (value->object != nullptr && value->object->count > 0) {
    JsonObject& object = *value->object;
    JsonValue* child = object.values.back();
    object.values.pop_back();
    object.names.pop_back();
    object.hashes.pop_back();
    object.cell_positions.pop_back();
    --object.count;
    return child;
  }
  if (value->array != nullptr && !value->array->items.empty()) {
    JsonValue* child = value->array->items.back();
    value->array->items.pop_back();
    return child;
  }
  return nullptr;
}

// Releases a tree whose root is no longer referenced by any container, without recursion, so that no
// depth of nesting can exhaust the stack: children are taken out of their containers one at a time,
// walking down and back up through the parent links.
void release_tree(JsonValue* value) {
  JsonValue* current = value;
  while (current != nullptr) {
    JsonValue* child = take_last_child(current);
    if (child != nullptr) {
      child->parent = current;
      current = child;
      continue;
    }
    JsonValue* up = current == value ? nullptr : current->parent;
    destroy_node(current);
    current = up;
  }
}

// Runs a typed put/push: the value made by `make` is released again when `insert` fails.
template <class Insert>
int insert_new(JsonValue* value, Insert insert) {
  if (value == nullptr) return -1;
  if (insert(value) != 0) {
    json_delete(value);
    return -1;
  }
  return 0;
}

JsonValue* clone_at(const JsonValue* value, int depth);

bool clone_children(const JsonValue* from, JsonValue* to, int depth) {
  if (from->type == JsonTypeObject) {
    const JsonObject& source = *from->object;
    for (size_t m = 0; m < source.count; ++m) {
      JsonValue* child = clone_at(source.values[m], depth + 1);
      if (child == nullptr) return false;
      try {
        JsonText name(source.names[m]);
        append_member(*to->object, std::move(name), source.hashes[m], child);
      } catch (const std::exception&) {
        json_delete(child);
        return false;
      }
    }
  } else if (from->type == JsonTypeArray) {
    for (JsonValue* item : from->array->items) {
      JsonValue* child = clone_at(item, depth + 1);
      if (child == nullptr || json_array_push(to->array, child) != 0) {
        json_delete(child);
        return false;
      }
    }
  }
  return true;
}

JsonValue* clone_at(const JsonValue* value, int depth) {
  if (value == nullptr || depth > kJsonMaxDepth) return nullptr;
  JsonValue* copy = nullptr;
  switch (value->type) {
    case JsonTypeNull: return json_new_null();
    case JsonTypeNumber: return json_new_number(value->number);
    case JsonTypeBoolean: return json_new_boolean(value->boolean);
    case JsonTypeString:
      copy = new_value(JsonTypeString);
      if (copy == nullptr) return nullptr;
      try {
        copy->text = value->text;  // copied as it is, without the UTF-8 test
      } catch (const std::exception&) {
        json_delete(copy);
        return nullptr;
      }
      return copy;
    case JsonTypeObject: copy = json_new_object(); break;
    case JsonTypeArray: copy = json_new_array(); break;
    default: return nullptr;
  }
  if (copy != nullptr && !clone_children(value, copy, depth)) {
    json_delete(copy);
    return nullptr;
  }
  return copy;
}

int equal_at(const JsonValue* a, const JsonValue* b, int depth) {
  if (a == nullptr || b == nullptr || depth > kJsonMaxDepth) return 0;
  if (a->type != b->type) return 0;
  switch (a->type) {
    case JsonTypeNull: return 1;
    case JsonTypeString: return a->text == b->text ? 1 : 0;
    case JsonTypeNumber: return std::fabs(a->number - b->number) < 1e-6 ? 1 : 0;
    case JsonTypeBoolean: return a->boolean == b->boolean ? 1 : 0;
    case JsonTypeObject: {
      const JsonObject& x = *a->object;
      if (x.count != b->object->count) return 0;
      for (size_t m = 0; m < x.count; ++m) {
        const JsonValue* other = find_n(b->object, x.names[m].data(), x.names[m].size());
        if (!equal_at(x.values[m], other, depth + 1)) return 0;
      }
      return 1;
    }
    case JsonTypeArray: {
      const auto& x = a->array->items;
      const auto& y = b->array->items;
      if (x.size() != y.size()) return 0;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!equal_at(x[i], y[i], depth + 1)) return 0;
      }
      return 1;
    }
    default: return 0;
  }
}

int conforms_at(const JsonValue* schema, const JsonValue* value, int depth) {
  if (schema == nullptr || value == nullptr || depth > kJsonMaxDepth) return -1;
  if (schema->type == JsonTypeNull) return 0;
  if (schema->type != value->type) return -1;
  if (schema->type == JsonTypeObject) {
    const JsonObject& s = *schema->object;
    if (value->object->count < s.count) return -1;
    for (size_t m = 0; m < s.count; ++m) {
      const JsonValue* member = find_n(value->object, s.names[m].data(), s.names[m].size());
      if (conforms_at(s.values[m], member, depth + 1) != 0) return -1;
    }
  } else if (schema->type == JsonTypeArray && !schema->array->items.empty()) {
    for (const JsonValue* item : value->array->items) {
      if (conforms_at(schema->array->items.front(), item, depth + 1) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace

void JsonDeleter::operator()(JsonValue* value) const { json_delete(value); }

// --- Creating and releasing ---

JsonValue* json_new_object() {
  JsonValue* value = new_value(JsonTypeObject);
  if (value == nullptr) return nullptr;
  try {
    value->object = json_create<JsonObject>();
  } catch (const std::exception&) {
    destroy_node(value);
    return nullptr;
  }
  value->object->owner = value;
  return value;
}

JsonValue* json_new_array() {
  JsonValue* value = new_value(JsonTypeArray);
  if (value == nullptr) return nullptr;
  try {
    value->array = json_create<JsonArray>();
  } catch (const std::exception&) {
    destroy_node(value);
    return nullptr;
  }
  value->array->owner = value;
  return value;
}

JsonValue* json_new_string(const char* text) {
  if (text == nullptr) return nullptr;
  return json_new_string_n(text, std::strlen(text));
}

JsonValue* json_new_string_n(const char* text, size_t length) {
  if (text == nullptr || !json_is_valid_utf8(text, length)) return nullptr;
  JsonValue* value = new_value(JsonTypeString);
  if (value == nullptr) return nullptr;
  try {
    value->text.assign(text, length);
  } catch (const std::exception&) {
    destroy_node(value);
    return nullptr;
  }
  return value;
}

JsonValue* json_new_number(double number) {
  if (!std::isfinite(number)) return nullptr;
  JsonValue* value = new_value(JsonTypeNumber);
  if (value != nullptr) value->number = number;
  return value;
}

JsonValue* json_new_boolean(int flag) {
  JsonValue* value = new_value(JsonTypeBoolean);
  if (value != nullptr) value->boolean = flag != 0 ? 1 : 0;
  return value;
}

JsonValue* json_new_null() { return new_value(JsonTypeNull); }

JsonValue* json_clone(const JsonValue* value) { return clone_at(value, 0); }

void json_delete(JsonValue* value) {
  if (value == nullptr) return;
  // A value still held by a container leaves it first, so the container holds no released value.
  detach(value);
  release_tree(value);
}

bool json_is_valid_utf8(const char* text, size_t length) {
  if (text == nullptr) return length == 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    unsigned lead = bytes[i];
    size_t size;
    uint32_t code;
    uint32_t minimum;
    if (lead <= 0x7F) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      size = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      size = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      size = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (length - i < size) return false;
    for (size_t k = 1; k < size; ++k) {
      unsigned next = bytes[i + k];
      if (next < 0x80 || next > 0xBF) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code >= 0x110000 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += size;
  }
  return true;
}

// --- Value views ---

int json_type_of(const JsonValue* value) { return value == nullptr ? JsonTypeError : value->type; }

JsonObject* json_as_object(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeObject ? value->object : nullptr;
}

JsonArray* json_as_array(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeArray ? value->array : nullptr;
}

const char* json_as_string(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeString ? value->text.c_str() : nullptr;
}

size_t json_string_length(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeString ? value->text.size() : 0;
}

double json_as_number(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeNumber ? value->number : 0.0;
}

int json_as_boolean(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeBoolean ? value->boolean : -1;
}

JsonValue* json_parent_of(const JsonValue* value) { return value == nullptr ? nullptr : value->parent; }

// --- Lookup ---

JsonValue* json_object_find(const JsonObject* object, const char* name) {
  if (name == nullptr) return nullptr;
  return find_n(object, name, std::strlen(name));
}

const char* json_object_find_string(const JsonObject* object, const char* name) {
  return json_as_string(json_object_find(object, name));
}

size_t json_object_find_string_length(const JsonObject* object, const char* name) {
  return json_string_length(json_object_find(object, name));
}

double json_object_find_number(const JsonObject* object, const char* name) {
  return json_as_number(json_object_find(object, name));
}

JsonObject* json_object_find_object(const JsonObject* object, const char* name) {
  return json_as_object(json_object_find(object, name));
}

JsonArray* json_object_find_array(const JsonObject* object, const char* name) {
  return json_as_array(json_object_find(object, name));
}

int json_object_find_boolean(const JsonObject* object, const char* name) {
  return json_as_boolean(json_object_find(object, name));
}

JsonValue* json_object_find_path(const JsonObject* object, const char* path) {
  if (path == nullptr) return nullptr;
  while (object != nullptr) {
    const char* dot = std::strchr(path, '.');
    if (dot == nullptr) return find_n(object, path, std::strlen(path));
    object = json_as_object(find_n(object, path, static_cast<size_t>(dot - path)));
    path = dot + 1;
  }
  return nullptr;
}

const char* json_object_find_path_string(const JsonObject* object, const char* path) {
  return json_as_string(json_object_find_path(object, path));
}

size_t json_object_find_path_string_length(const JsonObject* object, const char* path) {
  return json_string_length(json_object_find_path(object, path));
}

double json_object_find_path_number(const JsonObject* object, const char* path) {
  return json_as_number(json_object_find_path(object, path));
}

JsonObject* json_object_find_path_object(const JsonObject* object, const char* path) {
  return json_as_object(json_object_find_path(object, path));
}

JsonArray* json_object_find_path_array(const JsonObject* object, const char* path) {
  return json_as_array(json_object_find_path(object, path));
}

int json_object_find_path_boolean(const JsonObject* object, const char* path) {
  return json_as_boolean(json_object_find_path(object, path));
}

int json_object_has(const JsonObject* object, const char* name) {
  return json_object_find(object, name) != nullptr ? 1 : 0;
}

int json_object_has_path(const JsonObject* object, const char* path) {
  return json_object_find_path(object, path) != nullptr ? 1 : 0;
}

int json_object_has_type(const JsonObject* object, const char* name, int type) {
  const JsonValue* value = json_object_find(object, name);
  return value != nullptr && value->type == type ? 1 : 0;
}

int json_object_has_path_type(const JsonObject* object, const char* path, int type) {
  const JsonValue* value = json_object_find_path(object, path);
  return value != nullptr && value->type == type ? 1 : 0;
}

size_t json_object_count(const JsonObject* object) { return object == nullptr ? 0 : object->count; }

const char* json_object_name_at(const JsonObject* object, size_t index) {
  if (object == nullptr || index >= object->count) return nullptr;
  return object->names[index].c_str();
}

JsonValue* json_object_value_at(const JsonObject* object, size_t index) {
  if (object == nullptr || index >= object->count) return nullptr;
  return object->values[index];
}

JsonValue* json_object_owner(const JsonObject* object) { return object == nullptr ? nullptr : object->owner; }

// --- Changing objects ---

int json_object_put(JsonObject* object, const char* name, JsonValue* value) {
  if (object == nullptr || name == nullptr || !can_insert(object->owner, value)) return -1;
  size_t length = std::strlen(name);
  uint32_t hash = name_hash(name, length);
  Probe found = probe(*object, name, length, hash);
  if (found.member >= 0) {
    JsonValue*& slot = object->values[static_cast<size_t>(found.member)];
    JsonValue* old = slot;
    slot = value;
    value->parent = object->owner;
    release_tree(old);
    return 0;
  }
  try {
    append_member(*object, JsonText(name, length), hash, value);
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

int json_object_add(JsonObject* object, const char* name, size_t length, JsonValue* value) {
  if (object == nullptr || name == nullptr || !can_insert(object->owner, value)) return -1;
  if (std::memchr(name, 0, length) != nullptr) return -1;  // names are zero-terminated texts
  uint32_t hash = name_hash(name, length);
  if (object->cells.size() > 0 && probe(*object, name, length, hash).member >= 0) return -1;
  try {
    append_member(*object, JsonText(name, length), hash, value);
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

int json_object_put_string(JsonObject* object, const char* name, const char* text) {
  return insert_new(json_new_string(text), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_string_n(JsonObject* object, const char* name, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length),
                    [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_number(JsonObject* object, const char* name, double number) {
  return insert_new(json_new_number(number), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_boolean(JsonObject* object, const char* name, int flag) {
  return insert_new(json_new_boolean(flag), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_null(JsonObject* object, const char* name) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

// Existing steps are followed; from the first missing step on, the chain of new objects is built from
// the innermost outwards and hooked in last, so a failure leaves the object as it was.
int json_object_put_path(JsonObject* object, const char* path, JsonValue* value) {
  if (object == nullptr || path == nullptr || !can_insert(object->owner, value)) return -1;
  const char* dot = std::strchr(path, '.');
  while (dot != nullptr) {
    JsonValue* step = find_n(object, path, static_cast<size_t>(dot - path));
    if (step == nullptr) break;
    if (step->type != JsonTypeObject || would_cycle(step, value)) return -1;
    object = step->object;
    path = dot + 1;
    dot = std::strchr(path, '.');
  }
  if (dot == nullptr) return json_object_put(object, path, value);

  JsonVector<std::string_view> steps;
  try {
    for (const char* p = path;;) {
      const char* d = std::strchr(p, '.');
      if (d == nullptr) {
        steps.emplace_back(p);
        break;
      }
      steps.emplace_back(p, static_cast<size_t>(d - p));
      p = d + 1;
    }
  } catch (const std::exception&) {
    return -1;
  }
  JsonValue* chain = value;
  bool ok = true;
  for (size_t k = steps.size() - 1; ok && k >= 1; --k) {
    JsonValue* holder = json_new_object();
    ok = holder != nullptr && json_object_add(holder->object, steps[k].data(), steps[k].size(), chain) == 0;
    if (holder != nullptr && !ok) json_delete(holder);
    if (ok) chain = holder;
  }
  if (ok) ok = json_object_add(object, steps[0].data(), steps[0].size(), chain) == 0;
  if (!ok) {
    detach(value);
    if (chain != value) json_delete(chain);
    return -1;
  }
  return 0;
}

int json_object_put_path_string(JsonObject* object, const char* path, const char* text) {
  return insert_new(json_new_string(text),
                    [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_string_n(JsonObject* object, const char* path, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length),
                    [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_number(JsonObject* object, const char* path, double number) {
  return insert_new(json_new_number(number),
                    [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_boolean(JsonObject* object, const char* path, int flag) {
  return insert_new(json_new_boolean(flag),
                    [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_null(JsonObject* object, const char* path) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_erase(JsonObject* object, const char* name) {
  if (object == nullptr || name == nullptr) return -1;
  size_t length = std::strlen(name);
  Probe found = probe(*object, name, length, name_hash(name, length));
  if (found.member < 0) return -1;
  remove_member(*object, static_cast<size_t>(found.member), true);
  return 0;
}

int json_object_erase_path(JsonObject* object, const char* path) {
  if (path == nullptr) return -1;
  while (object != nullptr) {
    const char* dot = std::strchr(path, '.');
    if (dot == nullptr) return json_object_erase(object, path);
    object = json_as_object(find_n(object, path, static_cast<size_t>(dot - path)));
    path = dot + 1;
  }
  return -1;
}

int json_object_erase_all(JsonObject* object) {
  if (object == nullptr) return -1;
  for (JsonValue* value : object->values) release_tree(value);
  object->names.clear();
  object->values.clear();
  object->hashes.clear();
  object->cell_positions.clear();
  std::fill(object->cells.begin(), object->cells.end(), kEmptyCell);
  object->count = 0;
  return 0;
}

// --- Arrays ---

JsonValue* json_array_at(const JsonArray* array, size_t index) {
  if (array == nullptr || index >= array->items.size()) return nullptr;
  return array->items[index];
}

const char* json_array_at_string(const JsonArray* array, size_t index) {
  return json_as_string(json_array_at(array, index));
}

size_t json_array_at_string_length(const JsonArray* array, size_t index) {
  return json_string_length(json_array_at(array, index));
}

double json_array_at_number(const JsonArray* array, size_t index) {
  return json_as_number(json_array_at(array, index));
}

JsonObject* json_array_at_object(const JsonArray* array, size_t index) {
  return json_as_object(json_array_at(array, index));
}

JsonArray* json_array_at_array(const JsonArray* array, size_t index) {
  return json_as_array(json_array_at(array, index));
}

int json_array_at_boolean(const JsonArray* array, size_t index) {
  return json_as_boolean(json_array_at(array, index));
}

size_t json_array_count(const JsonArray* array) { return array == nullptr ? 0 : array->items.size(); }

JsonValue* json_array_owner(const JsonArray* array) { return array == nullptr ? nullptr : array->owner; }

int json_array_push(JsonArray* array, JsonValue* value) {
  if (array == nullptr || !can_insert(array->owner, value)) return -1;
  auto& items = array->items;
  try {
    if (items.size() >= items.capacity()) items.reserve(std::max<size_t>(16, items.capacity() * 2));
    items.push_back(value);
  } catch (const std::exception&) {
    return -1;
  }
  value->parent = array->owner;
  return 0;
}

int json_array_push_string(JsonArray* array, const char* text) {
  return insert_new(json_new_string(text), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_string_n(JsonArray* array, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_number(JsonArray* array, double number) {
  return insert_new(json_new_number(number), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_boolean(JsonArray* array, int flag) {
  return insert_new(json_new_boolean(flag), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_null(JsonArray* array) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_assign(JsonArray* array, size_t index, JsonValue* value) {
  if (array == nullptr || index >= array->items.size() || !can_insert(array->owner, value)) return -1;
  JsonValue* old = array->items[index];
  array->items[index] = value;
  value->parent = array->owner;
  release_tree(old);
  return 0;
}

int json_array_assign_string(JsonArray* array, size_t index, const char* text) {
  return insert_new(json_new_string(text), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_string_n(JsonArray* array, size_t index, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length),
                    [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_number(JsonArray* array, size_t index, double number) {
  return insert_new(json_new_number(number),
                    [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_boolean(JsonArray* array, size_t index, int flag) {
  return insert_new(json_new_boolean(flag), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_null(JsonArray* array, size_t index) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_erase(JsonArray* array, size_t index) {
  if (array == nullptr || index >= array->items.size()) return -1;
  JsonValue* old = array->items[index];
  array->items.erase(array->items.begin() + static_cast<std::ptrdiff_t>(index));
  release_tree(old);
  return 0;
}

int json_array_erase_all(JsonArray* array) {
  if (array == nullptr) return -1;
  for (JsonValue* item : array->items) release_tree(item);
  array->items.clear();
  return 0;
}

void json_array_shrink(JsonArray* array) {
  if (array == nullptr || array->items.size() == array->items.capacity()) return;
  try {
    JsonVector<JsonValue*> exact(array->items.begin(), array->items.end());
    array->items.swap(exact);
  } catch (const std::exception&) {
    // Keeping the larger storage is harmless.
  }
}

// --- Comparing ---

int json_equal(const JsonValue* a, const JsonValue* b) { return equal_at(a, b, 0); }

int json_conforms(const JsonValue* schema, const JsonValue* value) { return conforms_at(schema, value, 0); }

}  // namespace kestrow
