// UTF-8 decoding of label text.

#include "font/stroke_font.h"

namespace kestrow {

namespace {

// Continuation bytes, lead bits kept and smallest value accepted, by lead byte; count 0 marks a byte that
// cannot start a sequence.
struct LeadForm {
  int continuation_count;
  uint32_t lead_mask;
  uint32_t smallest;
};

LeadForm lead_form(unsigned char lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return {1, 0x1F, 0x80};
  if (lead >= 0xE0 && lead <= 0xEF) return {2, 0x0F, 0x800};
  if (lead >= 0xF0 && lead <= 0xF7) return {3, 0x07, 0x10000};
  if (lead >= 0xF8 && lead <= 0xFB) return {4, 0x03, 0x200000};
  if (lead >= 0xFC && lead <= 0xFD) return {5, 0x01, 0x4000000};
  return {0, 0, 0};  // 0x80..0xBF (a stray continuation byte), 0xFE, 0xFF
}

bool is_rejected(uint32_t value, uint32_t smallest) {
  return value < smallest || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF;
}

}  // namespace

uint32_t decode_utf8(const char* position, const char** next) {
  const auto* p = reinterpret_cast<const unsigned char*>(position);
  const unsigned char lead = p[0];
  const char* after = position + 1;
  uint32_t value = lead;
  if (lead == 0) {
    after = position;  // the end of the text: stay on it
  } else if (lead >= 0x80) {
    LeadForm form = lead_form(lead);
    value = form.continuation_count == 0 ? kReplacementCharacter : lead & form.lead_mask;
    for (int k = 1; k <= form.continuation_count; ++k) {
      if ((p[k] & 0xC0) != 0x80) {  // NUL included: the sequence ends before it
        value = kReplacementCharacter;
        after = position + k;
        break;
      }
      value = (value << 6) | (p[k] & 0x3F);
      after = position + k + 1;
    }
    if (value != kReplacementCharacter && is_rejected(value, form.smallest)) value = kReplacementCharacter;
  }
  if (next != nullptr) *next = after;
  return value;
}

}  // namespace kestrow
