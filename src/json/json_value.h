#pragma once
// The JSON value model: values of seven kinds, objects whose members keep their insertion order and are
// found through an open-addressing hash index, and arrays.
//
// Values are handled through pointers, as a tree: a value belongs to at most one container (its parent),
// and json_delete releases a value with everything it holds. Every operation accepts absent inputs
// (nullptr) and then answers its neutral result; status results are 0 for success and -1 for failure.
// Nothing here prints, throws or ends the program.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "json/json_alloc.h"

namespace kestrow {

/// The kind of a value; JsonTypeError is what type queries answer for an absent value.
enum JsonType {
  JsonTypeError = -1,
  JsonTypeNull = 1,
  JsonTypeString = 2,
  JsonTypeNumber = 3,
  JsonTypeObject = 4,
  JsonTypeArray = 5,
  JsonTypeBoolean = 6,
};

/// Trees deeper than this are refused by the reader, the writers, the copy and the comparisons, which
/// recurse once per level.
constexpr int kJsonMaxDepth = 2048;

struct JsonValue;

/// Ordered members with a hash index. `cells` has a power-of-two size (0 for a new object); each cell is
/// -1 (empty) or the position of a member. The four member arrays run in parallel, in insertion order.
struct JsonObject {
  JsonValue* owner = nullptr;
  JsonVector<int32_t> cells;
  JsonVector<JsonText> names;
  JsonVector<JsonValue*> values;
  JsonVector<uint32_t> hashes;
  JsonVector<uint32_t> cell_positions;  // the cell that points to each member
  size_t count = 0;
  size_t member_capacity = 0;  // cells.size() * 7 / 10
};

/// The elements of an array, in order.
struct JsonArray {
  JsonValue* owner = nullptr;
  JsonVector<JsonValue*> items;
};

/// One value. `text` is the string payload (it may hold zero bytes; c_str() ends it with one).
struct JsonValue {
  JsonValue* parent = nullptr;
  int type = JsonTypeNull;
  JsonText text;
  double number = 0.0;
  int boolean = 0;
  JsonObject* object = nullptr;
  JsonArray* array = nullptr;
};

/// Releases a value tree when it goes out of scope.
struct JsonDeleter {
  void operator()(JsonValue* value) const;
};
using JsonPtr = std::unique_ptr<JsonValue, JsonDeleter>;

// --- Creating and releasing ---
JsonValue* json_new_object();
JsonValue* json_new_array();
JsonValue* json_new_string(const char* text);
JsonValue* json_new_string_n(const char* text, size_t length);
JsonValue* json_new_number(double number);
JsonValue* json_new_boolean(int flag);
JsonValue* json_new_null();
JsonValue* json_clone(const JsonValue* value);
/// Releases the value and all it holds, at any depth; a value still held by a container is first taken
/// out of it (an object member as by json_object_erase).
void json_delete(JsonValue* value);

/// Whether `length` bytes form valid UTF-8 (no overlong forms, no surrogates, below 0x110000; zero
/// bytes allowed).
bool json_is_valid_utf8(const char* text, size_t length);

// --- Value views ---
int json_type_of(const JsonValue* value);
JsonObject* json_as_object(const JsonValue* value);
JsonArray* json_as_array(const JsonValue* value);
const char* json_as_string(const JsonValue* value);
size_t json_string_length(const JsonValue* value);
double json_as_number(const JsonValue* value);
int json_as_boolean(const JsonValue* value);
JsonValue* json_parent_of(const JsonValue* value);

// --- Object lookup by name ---
JsonValue* json_object_find(const JsonObject* object, const char* name);
const char* json_object_find_string(const JsonObject* object, const char* name);
size_t json_object_find_string_length(const JsonObject* object, const char* name);
double json_object_find_number(const JsonObject* object, const char* name);
JsonObject* json_object_find_object(const JsonObject* object, const char* name);
JsonArray* json_object_find_array(const JsonObject* object, const char* name);
int json_object_find_boolean(const JsonObject* object, const char* name);

// --- Object lookup by dotted path ('Header.GenerationSoftware.Vendor') ---
JsonValue* json_object_find_path(const JsonObject* object, const char* path);
const char* json_object_find_path_string(const JsonObject* object, const char* path);
size_t json_object_find_path_string_length(const JsonObject* object, const char* path);
double json_object_find_path_number(const JsonObject* object, const char* path);
JsonObject* json_object_find_path_object(const JsonObject* object, const char* path);
JsonArray* json_object_find_path_array(const JsonObject* object, const char* path);
int json_object_find_path_boolean(const JsonObject* object, const char* path);

// --- Presence and position ---
int json_object_has(const JsonObject* object, const char* name);
int json_object_has_path(const JsonObject* object, const char* path);
int json_object_has_type(const JsonObject* object, const char* name, int type);
int json_object_has_path_type(const JsonObject* object, const char* path, int type);
size_t json_object_count(const JsonObject* object);
const char* json_object_name_at(const JsonObject* object, size_t index);
JsonValue* json_object_value_at(const JsonObject* object, size_t index);
JsonValue* json_object_owner(const JsonObject* object);

// --- Changing objects. A put replaces an existing member in its place, else appends. ---
int json_object_put(JsonObject* object, const char* name, JsonValue* value);
int json_object_put_string(JsonObject* object, const char* name, const char* text);
int json_object_put_string_n(JsonObject* object, const char* name, const char* text, size_t length);
int json_object_put_number(JsonObject* object, const char* name, double number);
int json_object_put_boolean(JsonObject* object, const char* name, int flag);
int json_object_put_null(JsonObject* object, const char* name);

/// Puts along a dotted path, creating missing intermediate objects.
int json_object_put_path(JsonObject* object, const char* path, JsonValue* value);
int json_object_put_path_string(JsonObject* object, const char* path, const char* text);
int json_object_put_path_string_n(JsonObject* object, const char* path, const char* text, size_t length);
int json_object_put_path_number(JsonObject* object, const char* path, double number);
int json_object_put_path_boolean(JsonObject* object, const char* path, int flag);
int json_object_put_path_null(JsonObject* object, const char* path);

/// Adds a new member named by `length` bytes; fails when the name exists (the reader and the copy use it:
/// names stay unique) or holds a zero byte.
int json_object_add(JsonObject* object, const char* name, size_t length, JsonValue* value);

/// Erasing moves the last member into the erased one's place.
int json_object_erase(JsonObject* object, const char* name);
int json_object_erase_path(JsonObject* object, const char* path);
int json_object_erase_all(JsonObject* object);

// --- Arrays ---
JsonValue* json_array_at(const JsonArray* array, size_t index);
const char* json_array_at_string(const JsonArray* array, size_t index);
size_t json_array_at_string_length(const JsonArray* array, size_t index);
double json_array_at_number(const JsonArray* array, size_t index);
JsonObject* json_array_at_object(const JsonArray* array, size_t index);
JsonArray* json_array_at_array(const JsonArray* array, size_t index);
int json_array_at_boolean(const JsonArray* array, size_t index);
size_t json_array_count(const JsonArray* array);
JsonValue* json_array_owner(const JsonArray* array);

int json_array_push(JsonArray* array, JsonValue* value);
int json_array_push_string(JsonArray* array, const char* text);
int json_array_push_string_n(JsonArray* array, const char* text, size_t length);
int json_array_push_number(JsonArray* array, double number);
int json_array_push_boolean(JsonArray* array, int flag);
int json_array_push_null(JsonArray* array);

int json_array_assign(JsonArray* array, size_t index, JsonValue* value);
int json_array_assign_string(JsonArray* array, size_t index, const char* text);
int json_array_assign_string_n(JsonArray* array, size_t index, const char* text, size_t length);
int json_array_assign_number(JsonArray* array, size_t index, double number);
int json_array_assign_boolean(JsonArray* array, size_t index, int flag);
int json_array_assign_null(JsonArray* array, size_t index);

int json_array_erase(JsonArray* array, size_t index);
int json_array_erase_all(JsonArray* array);

/// Reduces the array's storage to exactly its elements (the reader does this for every array it made).
void json_array_shrink(JsonArray* array);

// --- Comparing ---
/// 1 when equal: same kinds, strings byte for byte, numbers within 1e-6, objects with the same members in
/// any order, arrays element by element.
int json_equal(const JsonValue* a, const JsonValue* b);
/// 0 when `value` has the shape `schema` describes (a null schema accepts anything), else -1.
int json_conforms(const JsonValue* schema, const JsonValue* value);

}  // namespace kestrow
