#include "env/version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct TVersionCase {
  const char* Name;
  const char* Version;
  const char* InternalName;
  const char* Expected;
};

TEST(Version, VersionNameDropsTheLastPart) {
  const TVersionCase cases[] = {
      {"ThreeParts", "4.1.0", "Tallowmere", "Tallowmere (Vers. 4.1)"},
      {"FourParts", "4.1.0.0", "", " (Vers. 4.1.0)"},
      {"TwoParts", "2.0", "X", "X (Vers. 2)"},
      {"NoDot", "7", "X", "X (Vers. 7)"},
      {"TrailingBlanks", "3.5.1  ", "Y  ", "Y (Vers. 3.5)"},
      {"NoVersion", "", "X", "Def (Vers. 9.9)"},
  };
  for (const TVersionCase& c : cases) {
    tlm::TFileVersionInfo info;
    info.Version = c.Version;
    info.InternalName = c.InternalName;
    EXPECT_EQ(tlm::VersionName(info, "Def", " (Vers. 9.9)"), c.Expected) << c.Name;
  }
}

TEST(Version, TheBuildsVersionEverywhere) {
  const tlm::TFileVersionInfo info = tlm::ProgramVersionInfo();
  EXPECT_EQ(info.Version, "4.1.0");
  EXPECT_EQ(info.InternalName, "Tallowmere");
  EXPECT_EQ(tlm::ProgramVersion(), info.Version);
  EXPECT_EQ(tlm::VerName(), "Tallowmere (Vers. 4.1)");
  EXPECT_EQ(tlm::CopyrightText(info, "none").rfind("Copyright ", 0), 0u);
  EXPECT_EQ(tlm::CopyrightText(tlm::TFileVersionInfo{}, "none"), "none");

  const std::string report = tlm::VersionReport("tool");
  EXPECT_EQ(report.rfind("tool 4.1.0\nCopyright ", 0), 0u) << report;
  EXPECT_NE(report.find("GPL-3.0-or-later"), std::string::npos) << report;
}

TEST(Version, InformationText) {
  EXPECT_EQ(tlm::InformationText("Tallowmere (Vers. 4.1)", "21.12.26", "Copyright (C) X"),
            "Tallowmere (Vers. 4.1) - 21.12.26\nCopyright (C) X");
  const auto file = std::filesystem::temp_directory_path() / "tallowmere-version-date";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // date is read.
  std::ofstream(file) << "x";
  EXPECT_FALSE(tlm::FileDateText(file.string()).empty());
  std::filesystem::remove(file);
  EXPECT_EQ(tlm::FileDateText(file.string()), "");
}

}  // namespace
