/*
 * Tests the zip reader on archives built in memory by make_zip, and the escaping of member paths
 * on its own. Every read goes through `read`, which keeps both the result and every message
 * reported during the call. A test can then check the members and the exact warning or error text
 * together. Refused archives are checked by table: each case must give no members, and an error
 * that contains the expected reason.
 */
#include "archive/zip_reader.h"

#include <gtest/gtest.h>

#include "layers/report.h"
#include "support/zip_fixture.h"

namespace kestrow {
namespace {

// The outcome of one read: the members, or nothing, and all the report text the read produced.
struct Read {
  std::optional<std::vector<ArchiveMember>> members;
  std::string messages;
};

// Names the archive "set.zip", so every expected member name begins with "set.zip:". Messages
// reported while `capture` lives land in result.messages.
Read read(const std::string& zip, const ArchiveLimits& limits = {}) {
  Read result;
  ReportCapture capture(result.messages);
  result.members = read_zip_archive("set.zip", zip.data(), zip.size(), limits);
  return result;
}

std::string text(const ArchiveMember& member) { return std::string(member.bytes.data(), member.bytes.size()); }

TEST(ZipReader, ReadsRegularMembersInTheArchivesOrderPassingFolders) {
  const std::string gerber = "%FSLAX46Y46*%\n%MOMM*%\nD10*\nM02*\n";
  // The folder "gerber/" gives no member. The path "./gerber/sub/../board.drl" comes out in its
  // normal form, "gerber/board.drl". Mode 0100644 marks a regular file and is kept.
  const Read r = read(make_zip({{"gerber/", ""},
                                {"gerber/board.gtl", gerber},
                                {"./gerber/sub/../board.drl", "M48\nM30\n", 0, true},
                                {"board.gbrjob", "{}", 0100644}}));
  ASSERT_TRUE(r.members) << r.messages;
  ASSERT_EQ(r.members->size(), 3u);
  EXPECT_EQ((*r.members)[0].name, "set.zip:gerber/board.gtl");
  EXPECT_EQ(text((*r.members)[0]), gerber);
  EXPECT_EQ((*r.members)[1].name, "set.zip:gerber/board.drl");
  EXPECT_EQ(text((*r.members)[1]), "M48\nM30\n");
  EXPECT_EQ((*r.members)[2].name, "set.zip:board.gbrjob");
  EXPECT_EQ(r.messages, "");
}

TEST(ZipReader, SkipsMembersThatAreNotRegularFilesWithAWarning) {
  // Mode 0120777 carries the symbolic-link type bits: that member is skipped with a warning, and
  // the next is still read.
  const Read r = read(make_zip({{"link.gtl", "board.gtl", 0120777}, {"board.gtl", "G04*\n"}}));
  ASSERT_TRUE(r.members);
  ASSERT_EQ(r.members->size(), 1u);
  EXPECT_EQ((*r.members)[0].name, "set.zip:board.gtl");
  EXPECT_EQ(r.messages, "WARNING: Member 'set.zip:link.gtl' is not a regular file (a symbolic link); it is skipped.\n");
}

TEST(ZipReader, ShowsNamesThatAreNotUtf8Escaped) {
  // A lone \xE9 is not valid UTF-8, and \x1b is a control character: both become %XX, so "[2J"
  // stays only as plain text. The valid two-byte é is kept as it is.
  const Read r = read(make_zip({{"b\xE9re\x1b[2J.gtl", "G04*\n"}, {"caf\xC3\xA9.gtl", "G04*\n"}}));
  ASSERT_TRUE(r.members);
  EXPECT_EQ((*r.members)[0].name, "set.zip:b%E9re%1B[2J.gtl");
  EXPECT_EQ((*r.members)[1].name, "set.zip:caf\xC3\xA9.gtl");
}

TEST(ZipReader, ShownPathsEscapeEveryByteThatIsNotValidUtf8) {
  const struct {
    std::string_view raw;
    std::string shown;
  } cases[] = {
      {"plain/name.gbr", "plain/name.gbr"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},  // three and four bytes
      {"\xC0\xAF", "%C0%AF"},                                              // an overlong "/"
      {"\xED\xA0\x80", "%ED%A0%80"},                                       // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", "%F4%90%80%80"},                                // beyond U+10FFFF
      {"\xE2\x82", "%E2%82"},                                              // cut short
      {"tab\there\x7F", "tab%09here%7F"},
  };
  // Invalid sequences are escaped byte by byte; tab (0x09) and DEL (0x7F) are escaped as control
  // characters.
  for (const auto& c : cases) EXPECT_EQ(shown_member_path(c.raw), c.shown) << c.shown;
}

// Each archive is refused whole, with a message that says why.
TEST(ZipReader, RefusesArchivesThatCannotBeReadSafely) {
  std::string encrypted = make_zip({{"board.gtl", "G04*\n", 0, true}});
  mark_encrypted(encrypted);
  std::string twice = make_zip({{"one.gtl", "G04 a*\n"}, {"two.gtl", "G04 b*\n"}});
  // Two different members end up with one name.
  rename_member(twice, "two.gtl", "one.gtl");
  std::string damaged = make_zip({{"board.gtl", "G04 some comment*\n", 0, true}});
  // The member's text appears verbatim in the archive, so changing "some" to "Some" leaves data
  // that no longer matches its stored CRC.
  damaged[damaged.find("some")] = 'S';
  // 2 MiB of one repeated byte: above the 1 MiB ratio floor, and it deflates far more than 100
  // times.
  const std::string zeros(2 << 20, '0');
  ArchiveLimits small;
  // The two 6-byte members make 12 bytes, over this limit of 10. The limit is shown in whole MiB,
  // which reads "0 MiB".
  small.bytes = 10;
  const struct {
    const char* what;
    std::string zip;
    ArchiveLimits limits;
    std::string message;
  } cases[] = {
      {"encrypted", encrypted, {}, "Member 'set.zip:board.gtl' is encrypted"},
      {"one name twice", twice, {}, "Archive 'set.zip' holds two members named 'set.zip:one.gtl'; it is not read."},
      {"one name twice, written apart",
       make_zip({{"a/b.gtl", "x"}, {"a//b.gtl", "y"}}),
       {},
       "two members named 'set.zip:a/b.gtl'"},
      {"a bomb's ratio", make_zip({{"bomb.gtl", zeros}}), {}, "Member 'set.zip:bomb.gtl' would expand"},
      {"over the size limit", make_zip({{"a.gtl", "123456"}, {"b.gtl", "123456"}}), small,
       "Archive 'set.zip' would expand to more than 0 MiB, the limit for one archive"},
      {"damaged", damaged, {}, "Member 'set.zip:board.gtl' cannot be read: CRC error"},
      {"not an archive", "G04 not a zip*\n", {}, "File 'set.zip' is not a zip archive that can be read"},
      {"empty", "", {}, "File 'set.zip' is not a zip archive that can be read: it is empty."},
      {"only folders", make_zip({{"gerber/", ""}}), {}, "Archive 'set.zip' holds no files."},
  };
  // Each case must refuse the whole archive, begin its report with "ERROR: ", and name the
  // expected reason somewhere in it.
  for (const auto& c : cases) {
    const Read r = read(c.zip, c.limits);
    EXPECT_FALSE(r.members) << c.what;
    EXPECT_TRUE(r.messages.starts_with("ERROR: ")) << c.what;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.what << ": " << r.messages;
  }
}

TEST(ZipReader, ASmallMemberIsNotRefusedForItsRatioNorAnArchiveAtItsLimit) {
  ArchiveLimits exact;
  // The byte limit is inclusive: 6 + 6 = 12 fits, while 1000 + 2 = 1002 does not.
  exact.bytes = 12;
  const Read r = read(make_zip({{"a.gtl", std::string(1000, '0')}, {"b.gtl", "12"}}), exact);
  EXPECT_FALSE(r.members) << "1002 bytes are over a limit of 12";
  const Read fits = read(make_zip({{"a.gtl", "123456"}, {"b.gtl", "123456"}}), exact);
  EXPECT_TRUE(fits.members) << fits.messages;
  // 500000 bytes lie below the 1 MiB ratio floor, so this member is not judged by its ratio,
  // however well it compresses.
  const Read small = read(make_zip({{"zeros.gtl", std::string(500000, '0')}}));
  EXPECT_TRUE(small.members) << small.messages;
}

}  // namespace
}  // namespace kestrow
