/*
 * Feeds ini text to TIniFile as bytes, reads and changes values by section and key, and compares
 * the exact bytes that come out. The first tests stay in memory through FromText; two of them run
 * tables, one of integer forms and one of encodings. The IniDisk tests put the same object through
 * Load and UpdateFile in a temporary folder and look at the files left behind.
 */
#include "env/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "core/case_name.h"
#include "core/file_bytes.h"

namespace {

using tlm::TIniEncoding;
using tlm::TIniFile;
using tlm::test::ReadAll;
using tlm::test::WriteAll;

TIniFile FromText(std::string_view text) {
  TIniFile ini;
  ini.SetBytes(text);
  return ini;
}

TEST(IniFile, ReadsNamesWithoutCaseAndBlanks) {
  const TIniFile ini = FromText(
      "; leading comment\n"
      "stray=before any section\n"
      "  [ Global ]  \n"
      "  Description =  RC low pass  \n"
      "; PartCount=7\n"
      "\n"
      "PartCount=2\n"
      "[part01]\n"
      "Value=1.0000E3\n");
  EXPECT_EQ(ini.ReadString("GLOBAL", "description", "-"), "RC low pass");
  EXPECT_EQ(ini.ReadInteger("global", "PARTCOUNT", -1), 2);
  EXPECT_EQ(ini.ReadString("Part01", "value", ""), "1.0000E3");
  EXPECT_FALSE(ini.ValueExists("Global", "stray"));
  EXPECT_EQ(ini.ReadString("Global", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("NoSection", "Description", "dflt"), "dflt");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Global", "part01"}));
}

// Comments, empty lines and lines before the first section are dropped; lines without
// "=" stay where they were; the written layout has no blanks around "=" and a blank line
// after every section.
TEST(IniFile, WritesTheFixedLayoutAndKeepsOtherLines) {
  TIniFile ini = FromText(
      "junk\n"
      "[A]\n"
      " x = 1 \n"
      "just a note\n"
      ";gone\n"
      "y=2\n"
      "\n\n"
      "[B]\n"
      "z=3");
  ini.WriteString("a", "Y", "20");     // in place, spelling of the file kept
  ini.WriteString("A", "w", "new");    // appended to its section
  ini.WriteInteger("C", "Count", -5);  // new section at the end
  ini.WriteBool("b", "Flag", true);
  ini.WriteBool("b", "Off", false);
  // The blank lines ahead of [B] shrink to one, and a new key goes in before the blank line that
  // closes its section.
  EXPECT_EQ(ini.Bytes(),
            "[A]\nx=1\njust a note\ny=20\nw=new\n\n"
            "[B]\nz=3\nFlag=1\nOff=0\n\n"
            "[C]\nCount=-5\n\n");
}

TEST(IniFile, ValuesCannotBreakTheirLine) {
  TIniFile ini;
  // CR and LF each turn into one blank, so "\r\n" leaves two after "one" and the lone "\n" one
  // after "[Evil]". Kept as they are, they would start new lines that read back as a section and a
  // key.
  ini.WriteString("S", "Description", "one\r\n[Evil]\nKey=2");
  const TIniFile back = FromText(ini.Bytes());
  EXPECT_FALSE(back.SectionExists("Evil"));
  EXPECT_EQ(back.ReadString("S", "Description", ""), "one  [Evil] Key=2");
}

// Writing keeps outer blanks and tabs, but reading trims them, so "  x  " stands in the file in
// full and comes back as "x".
TEST(IniFile, ValuesAreWrittenAsTheyAre) {
  TIniFile ini;
  ini.WriteString("S", "Description", "  x  ");
  ini.WriteString("S", "Tab", "\ty\t");
  ini.WriteString("S", "Broken", " a\nb ");
  EXPECT_EQ(ini.Bytes(), "[S]\nDescription=  x  \nTab=\ty\t\nBroken= a b \n\n");
  EXPECT_EQ(FromText(ini.Bytes()).ReadString("S", "Description", ""), "x");
}

TEST(IniFile, EraseSectionAndDeleteKey) {
  TIniFile ini = FromText("[A]\nk=1\nm=2\n[B]\nk=3\n");
  ini.DeleteKey("a", "K");
  ini.EraseSection("b");
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_EQ(ini.Bytes(), "[A]\nm=2\n\n");
  ini.WriteString("B", "k", "4");
  EXPECT_EQ(ini.ReadString("B", "K", ""), "4");
}

TEST(IniFile, KeepsCrLfOfTheFileRead) {
  TIniFile ini = FromText("[A]\r\nk=1\r\n\r\n");
  EXPECT_TRUE(ini.CrLf());
  ini.WriteString("A", "k", "2");
  EXPECT_EQ(ini.Bytes(), "[A]\r\nk=2\r\n\r\n");
  EXPECT_EQ(FromText("[A]\rk=1\r").ReadString("A", "k", ""), "1");
}

// The default -99 doubles as the sign of a refused text, so no case may have it as its real value.
struct IntCase {
  const char* text;
  int expected;  // the default is -99
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IniInteger : public ::testing::TestWithParam<IntCase> {};

TEST_P(IniInteger, ParsesDecimalAndHexadecimal) {
  const IntCase c = GetParam();
  const TIniFile ini = FromText(std::string("[S]\nk=") + c.text + "\n");
  EXPECT_EQ(ini.ReadInteger("S", "k", -99), c.expected) << '"' << c.text << '"';
}

// A sign goes in front of the prefix: "-$10" is -16, but "$-1" is refused. A prefix without
// digits, trailing characters and numbers past the 32-bit range give the default too. The lowest
// value is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Forms, IniInteger,
    ::testing::Values(IntCase{"12", 12}, IntCase{"-7", -7}, IntCase{"+5", 5}, IntCase{"$1F", 31},
                      IntCase{"0x1f", 31}, IntCase{"0X10", 16}, IntCase{"-$10", -16},
                      IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
                      IntCase{"2147483648", -99}, IntCase{"99999999999999999999", -99},
                      IntCase{"1.5", -99}, IntCase{"12a", -99}, IntCase{"abc", -99},
                      IntCase{"", -99}, IntCase{"$", -99}, IntCase{"0x", -99}, IntCase{"--1", -99},
                      IntCase{"- 1", -99}, IntCase{"$-1", -99}, IntCase{"1 2", -99}),
    [](const auto& info) { return tlm::test::CaseName(info.index, info.param.text); });

// Zero is false and other numbers are true; text that is no number gives the default. Where the
// value should decide, the default passed is its opposite, so ignoring the value would show.
TEST(IniFile, ReadsBooleans) {
  const TIniFile ini = FromText("[S]\none=1\nzero=0\nfive=5\nhex=$0\ntext=yes\n");
  EXPECT_TRUE(ini.ReadBool("S", "one", false));
  EXPECT_FALSE(ini.ReadBool("S", "zero", true));
  EXPECT_TRUE(ini.ReadBool("S", "five", false));
  EXPECT_FALSE(ini.ReadBool("S", "hex", true));
  EXPECT_TRUE(ini.ReadBool("S", "text", true));
  EXPECT_FALSE(ini.ReadBool("S", "text", false));
  EXPECT_TRUE(ini.ReadBool("S", "missing", true));
}

// The bytes are a std::string because UTF-16 text holds zero bytes, at which a C string would end.
struct EncodingCase {
  const char* name;
  std::string bytes;  // "[S]\nk=ä\n" in the encoding
  TIniEncoding encoding;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Widens ASCII only: "S" becomes 53 00, or 00 53 in big-endian order. It adds no mark, and "ä" has
// to be given as two bytes by hand.
std::string Utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

class IniEncoding : public ::testing::TestWithParam<EncodingCase> {};

// The file is written back in the encoding it was read in, mark included.
TEST_P(IniEncoding, RoundTripsInItsEncoding) {
  const EncodingCase& c = GetParam();
  TIniFile ini = FromText(c.bytes);
  EXPECT_EQ(ini.Encoding(), c.encoding);
  EXPECT_EQ(ini.ReadString("S", "k", ""), "\xC3\xA4");  // "ä"
  // Holds only because each case already has the written layout, with a blank line after its
  // section.
  EXPECT_EQ(ini.Bytes(), c.bytes);
  ini.WriteString("S", "k", "\xC3\xB6");  // "ö"
  const TIniFile back = FromText(ini.Bytes());
  EXPECT_EQ(back.Encoding(), c.encoding);
  EXPECT_EQ(back.ReadString("S", "k", ""), "\xC3\xB6");
}

// Without a mark the bytes decide: C3 A4 is valid UTF-8, while E4 before a line end is not and
// counts as Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Marks, IniEncoding,
    ::testing::Values(EncodingCase{"Utf8", "[S]\nk=\xC3\xA4\n\n", TIniEncoding::ieUtf8},
                      EncodingCase{"Utf8Bom", "\xEF\xBB\xBF[S]\nk=\xC3\xA4\n\n",
                                   TIniEncoding::ieUtf8Bom},
                      EncodingCase{"Windows1252", "[S]\nk=\xE4\n\n", TIniEncoding::ieWindows1252},
                      EncodingCase{"Utf16LE",
                                   "\xFF\xFE" + Utf16("[S]\nk=", false) + std::string("\xE4\0", 2) +
                                       Utf16("\n\n", false),
                                   TIniEncoding::ieUtf16LE},
                      EncodingCase{"Utf16BE",
                                   "\xFE\xFF" + Utf16("[S]\nk=", true) + std::string("\0\xE4", 2) +
                                       Utf16("\n\n", true),
                                   TIniEncoding::ieUtf16BE}),
    [](const auto& p) { return std::string(p.param.name); });

// The range includes the bytes Windows-1252 leaves undefined, such as 81; they must survive too.
// It starts with 80, which cannot begin a UTF-8 character, so the text is not taken for UTF-8.
TEST(IniFile, Windows1252KeepsEveryByte) {
  std::string all = "[S]\nk=";
  for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
  all += "\n\n";
  const TIniFile ini = FromText(all);
  EXPECT_EQ(ini.Encoding(), TIniEncoding::ieWindows1252);
  EXPECT_EQ(ini.ReadString("S", "k", "").substr(0, 3), "\xE2\x82\xAC");  // the euro sign
  EXPECT_EQ(ini.Bytes(), all);
}

// Writing a character the code page lacks into a Windows-1252 file would turn it into
// "?"; the file goes over to UTF-8 with a mark instead.
TEST(IniFile, Windows1252FileTakesAMarkForForeignText) {
  TIniFile ini = FromText("[S]\nk=\xB5\n");  // "µ"
  ini.WriteString("S", "k", "\xCE\xA9");     // "Ω"
  const std::string bytes = ini.Bytes();
  EXPECT_EQ(bytes, "\xEF\xBB\xBF[S]\nk=\xCE\xA9\n\n");
  EXPECT_EQ(FromText(bytes).ReadString("S", "k", ""), "\xCE\xA9");
}

TEST(IniFile, BrokenUtf16DoesNotCrash) {
  // After "k=" come D800, half a surrogate pair, and a single left-over byte; each reads as
  // U+FFFD, EF BF BD in UTF-8. The length 17 is the mark, six units, the D800 unit and the odd
  // byte, and it has to be given because of the zeros inside.
  const TIniFile odd = FromText(std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8x", 17));
  EXPECT_TRUE(odd.SectionExists("S"));
  EXPECT_EQ(odd.ReadString("S", "k", ""), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

class IniDisk : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(IniDisk, MissingFileIsEmptyAndNewFileIsUtf8) {
  TIniFile ini(Path("new.ini"));
  std::string error;
  ASSERT_TRUE(ini.Load(error)) << error;
  EXPECT_TRUE(ini.Sections().empty());
  ini.WriteString("Files", "History0", "/home/u/\xC3\xA4.nwd");
  ASSERT_TRUE(ini.UpdateFile(error)) << error;
  EXPECT_EQ(ReadAll(Path("new.ini")), "[Files]\nHistory0=/home/u/\xC3\xA4.nwd\n\n");
}

TEST_F(IniDisk, UpdateReplacesTheFileWithoutLeftovers) {
  WriteAll(Path("a.ini"), "\xEF\xBB\xBF[A]\r\nold=1\r\nkeep=2\r\n");
  TIniFile ini(Path("a.ini"));
  std::string error;
  ASSERT_TRUE(ini.Load(error)) << error;
  ini.WriteInteger("A", "old", 3);
  ASSERT_TRUE(ini.UpdateFile(error)) << error;
  EXPECT_EQ(ReadAll(Path("a.ini")), "\xEF\xBB\xBF[A]\r\nold=3\r\nkeep=2\r\n\r\n");
  // Hidden files are listed as well, so that a temporary file left beside the target would show.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
}

// The replacement keeps what the user set on the old file: its permissions, and a link
// stays a link to the file it named.
TEST_F(IniDisk, UpdateKeepsPermissionsAndLinks) {
  namespace fs = std::filesystem;
  const std::string target = Path("target.ini"), link = Path("link.ini");
  WriteAll(target, "[A]\nk=1\n");
  // 0640 differs from what a new file gets under the usual umask of 022, so a replacement that
  // lost the permissions would show.
  const fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(target, perms);
  fs::create_symlink(target, link);

  TIniFile ini(link);
  std::string error;
  ASSERT_TRUE(ini.Load(error)) << error;
  ini.WriteString("A", "k", "2");
  ASSERT_TRUE(ini.UpdateFile(error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(target), "[A]\nk=2\n\n");
  EXPECT_EQ(fs::status(target).permissions(), perms);
}

TEST_F(IniDisk, ErrorsNameTheFileAndTheReason) {
  std::string error;
  TIniFile folder(dir.path().toStdString());
  folder.WriteString("A", "k", "1");
  EXPECT_FALSE(folder.Load(error));
  EXPECT_NE(error.find(dir.path().toStdString()), std::string::npos) << error;
  EXPECT_EQ(folder.ReadString("A", "k", ""), "1");  // left as it was

  error.clear();
  const std::string nowhere = Path("no/such/folder/x.ini");
  TIniFile ini(nowhere);
  ini.WriteString("A", "k", "1");
  EXPECT_FALSE(ini.UpdateFile(error));
  EXPECT_NE(error.find("\"" + nowhere + "\": "), std::string::npos) << error;
  // Quotes, colon and blank around the name take 4 characters, so at least 22 must be left for the
  // rest of the message.
  EXPECT_GT(error.size(), nowhere.size() + 25) << "no reason given: " << error;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(nowhere)));
}

// A device or pipe is refused before it is read (/dev/zero would never end, a named pipe
// would wait for a writer), and so is an oversized file; the object stays as it was.
TEST_F(IniDisk, RefusesWhatIsNotAnOrdinaryFileOfBoundedSize) {
  const std::string big = Path("big.ini");
  // Eight bytes of real text push the size 8 over the bound of 4 MiB; the filler is one long
  // comment line.
  WriteAll(big, "[A]\nk=1\n" + std::string(4 * 1024 * 1024, ';'));
  // /dev/null would read as empty at once, so a failure here comes from its kind and not from its
  // content.
  for (const std::string& name : {std::string("/dev/null"), big}) {
    SCOPED_TRACE(name);
    TIniFile ini(name);
    // Differs from the k=1 in the big file, so the check below tells whether Load replaced
    // anything.
    ini.WriteString("A", "k", "2");
    std::string error;
    EXPECT_FALSE(ini.Load(error));
    EXPECT_NE(error.find("\"" + name + "\": "), std::string::npos) << error;
    EXPECT_EQ(ini.ReadString("A", "k", ""), "2");
  }
  EXPECT_EQ(QFileInfo(QString::fromStdString(big)).size(), 4 * 1024 * 1024 + 8);

  // A file of exactly the bound still loads.
  WriteAll(big, "[A]\nk=1\n" + std::string(4 * 1024 * 1024 - 8, ';'));
  TIniFile ini(big);
  std::string error;
  EXPECT_TRUE(ini.Load(error)) << error;
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
}

// "Ä" and "ä" differ in their second byte, 84 against A4, so comparing needs real characters.
// U+FFFD is itself valid UTF-8, although it stands for broken input elsewhere.
TEST(IniText, SameTextIgnoresCaseBeyondAscii) {
  EXPECT_TRUE(tlm::SameText("/Home/\xC3\x84rger.NWD", "/home/\xC3\xA4rger.nwd"));  // Ä / ä
  EXPECT_FALSE(tlm::SameText("a.nwd", "b.nwd"));
  EXPECT_FALSE(tlm::IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(tlm::IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_TRUE(tlm::IsValidUtf8("\xEF\xBF\xBD"));
}

}  // namespace
