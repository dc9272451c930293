#pragma once
// The hash index of an object's members: open addressing with linear probing over a power-of-two cell
// table, filled to at most 7/10, beside the four member arrays that keep insertion order. Only the JSON
// module itself uses it; the public operations live in json_value.h.

#include <cstddef>
#include <cstdint>

#include "json/json_value.h"

namespace kestrow::json_detail {

/// The mark of a cell that points to no member.
constexpr int32_t kEmptyCell = -1;

/// Where a probe ended: the member found (or -1), and the cell holding it or the free cell where a new
/// member goes (-1 when the table has none).
struct MemberProbe {
  int64_t cell = -1;
  int64_t member = -1;
};

/// The hash of a name of `length` bytes (it stops at a zero byte, as names are zero-terminated texts).
uint32_t member_name_hash(const char* name, size_t length);

/// Looks a name up in the cell table; an object without cells finds nothing and has no free cell.
MemberProbe probe_member(const JsonObject& object, const char* name, size_t length, uint32_t hash);

/// The value of the member named by `length` bytes, or nullptr (also for absent inputs).
JsonValue* find_member(const JsonObject* object, const char* name, size_t length);

/// Appends a member whose name is known to be absent and makes the object its value's parent. May throw
/// std::bad_alloc, and then before anything has changed.
void append_member(JsonObject& object, JsonText&& name, uint32_t hash, JsonValue* value);

/// Takes member `position` out: the last member takes its place, and the probe sequences are closed again
/// by shifting later cells back into the hole. Returns the member's value, still naming the object as its
/// parent; the caller releases it or detaches it.
JsonValue* remove_member(JsonObject& object, size_t position);

/// Takes the last member out without mending the cell table, for an object that is being released;
/// nullptr when it has none.
JsonValue* pop_last_member(JsonObject& object);

/// Forgets every member (their values must already be released); the cell table keeps its size.
void clear_members(JsonObject& object);

}  // namespace kestrow::json_detail
