#pragma once
// The program's version strings. There are no version resources in a Linux executable, so
// the build's own version (the project version, one generated header) fills them.
#include <string>
#include <string_view>

namespace tlm {

struct TFileVersionInfo {
  std::string Company;
  std::string Description;
  std::string Version;
  std::string InternalName;
  std::string Copyright;
  std::string Comments;
};

// "4.1.0"
std::string ProgramVersion();

// The version strings built into this program.
TFileVersionInfo ProgramVersionInfo();

// InternalName, " (Vers. ", Version without its last dot-separated part, ")"; DefName +
// DefVersion when Info carries no version. A version without a dot is shown whole.
std::string VersionName(const TFileVersionInfo& Info, std::string_view DefName,
                        std::string_view DefVersion);
// Info's copyright line, or Default when it has none.
std::string CopyrightText(const TFileVersionInfo& Info, std::string_view Default);

// "Tallowmere (Vers. 4.1)": title, diagrams and information box. Never translated.
std::string VerName();

// The text of the information box: VerName, " - ", the build date, a line break and the
// copyright line.
std::string InformationText(const std::string& VerName, const std::string& Date,
                            const std::string& Copyright);

// The modification date of a file in the short date form of the user's locale; empty when
// the file cannot be read.
std::string FileDateText(const std::string& FileName);

// What --version prints: "<program> 4.1.0", the copyright line and the licence line.
std::string VersionReport(std::string_view ProgramName);

}  // namespace tlm
