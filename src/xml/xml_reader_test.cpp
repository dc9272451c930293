#include "xml/xml_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow {
namespace {

TEST(XmlReader, Smoke) {
  std::string text = "<a x=\"1\"><b/>hi<c/><b/></a>";
  XmlDocumentPtr doc = parse_xml_buffer(text.data(), text.size());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->error, "");
}

}  // namespace
}  // namespace kestrow
