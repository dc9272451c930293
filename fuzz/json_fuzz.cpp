// Feeds arbitrary bytes to the JSON readers (plain and with comments, the latter also as the job file's
// reader that says where it failed) and checks that a failure is placed inside the text, that whatever they
// accept is written back and read again as an equal tree, in both layouts, and that erasing members keeps
// the rest of an object findable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "json/json_reader.h"
#include "json/json_writer.h"

using namespace kestrow;

namespace {

void round_trip(const JsonValue* value) {
  for (bool pretty : {false, true}) {
    char* text = pretty ? json_write_string_pretty(value) : json_write_string(value);
    if (text == nullptr) std::abort();  // anything the reader builds can be written
    JsonPtr back(json_read_text(text));
    // Numbers are written with 17 digits, so they come back exactly; strings and order are kept.
    if (back == nullptr || json_equal(value, back.get()) != 1) std::abort();
    json_release_string(text);
  }
  JsonPtr copy(json_clone(value));
  if (copy == nullptr || json_equal(value, copy.get()) != 1) std::abort();
}

// Erases the members of an object copy one by one, in an order taken from the input, checking after each
// erase that every remaining member is still found by name.
void erase_members(const JsonValue* value, const uint8_t* data, size_t size) {
  JsonPtr copy(json_clone(value));
  JsonObject* object = json_as_object(copy.get());
  for (size_t step = 0; json_object_count(object) > 0; ++step) {
    size_t count = json_object_count(object);
    std::string name = json_object_name_at(object, size == 0 ? 0 : data[step % size] % count);
    if (json_object_erase(object, name.c_str()) != 0 || json_object_has(object, name.c_str())) std::abort();
    for (size_t i = 0; i < json_object_count(object); ++i) {
      if (json_object_find(object, json_object_name_at(object, i)) != json_object_value_at(object, i)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the reader; the text ends at its first zero byte, as a file's text does.
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  JsonPtr value((data[0] & 1) != 0 ? json_read_text_commented(text.c_str()) : json_read_text(text.c_str()));
  if ((data[0] & 1) != 0) {
    // The reader that says where it failed gives the same answer, and a place inside the text.
    JsonReadError error;
    JsonPtr again(json_read_text_commented(text.c_str(), &error));
    if ((again == nullptr) != (value == nullptr)) std::abort();
    if (again == nullptr && (error.line < 1 || error.column < 1 || error.offset > std::strlen(text.c_str()) ||
                             error.expected == nullptr || *error.expected == '\0')) {
      std::abort();
    }
  }
  if (value != nullptr) {
    round_trip(value.get());
    erase_members(value.get(), data, size);
  }
  return 0;
}
