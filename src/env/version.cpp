#include "env/version.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "tallowmere_version_build.h"

namespace tlm {

namespace {

constexpr std::string_view kCopyright = "Copyright (C) 2026 Brackenlore";
constexpr std::string_view kLicence =
    "License GPL-3.0-or-later: GNU GPL version 3 or later "
    "<https://www.gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

// Cuts blanks only; tabs and line breaks stay. A field of nothing but blanks becomes empty and so
// counts as missing for the callers.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::string ProgramVersion() { return TALLOWMERE_BUILD_VERSION; }

TFileVersionInfo ProgramVersionInfo() {
  TFileVersionInfo info;
  info.Company = "Brackenlore";
  info.Description = "Calculation of frequency responses";
  info.Version = ProgramVersion();
  info.InternalName = "Tallowmere";
  info.Copyright = std::string(kCopyright);
  return info;
}

std::string VersionName(const TFileVersionInfo& Info, std::string_view DefName,
                        std::string_view DefVersion) {
  const std::string version = TrimRight(Info.Version);
  // The defaults are joined as they are, so DefVersion has to bring its own blank and brackets.
  if (version.empty()) return std::string(DefName) + std::string(DefVersion);
  const auto dot = version.rfind('.');
  // "4.1.0" has its last dot at index 3 and gives "4.1"; "4.1" would give "4", so the version
  // needs its third part to show two.
  const std::string shown = dot == std::string::npos ? version : version.substr(0, dot);
  return TrimRight(Info.InternalName) + " (Vers. " + shown + ")";
}

std::string CopyrightText(const TFileVersionInfo& Info, std::string_view Default) {
  const std::string copyright = TrimRight(Info.Copyright);
  return copyright.empty() ? std::string(Default) : copyright;
}

std::string VerName() {
  // The fallback is the same text for a build without version strings.
  static const std::string name =
      VersionName(ProgramVersionInfo(), "Tallowmere",
                  " (Vers. " + std::to_string(TALLOWMERE_BUILD_VERSION_MAJOR) + "." +
                      std::to_string(TALLOWMERE_BUILD_VERSION_MINOR) + ")");
  // The name is built on the first call and kept, as the build's version cannot change while the
  // program runs.
  return name;
}

std::string InformationText(const std::string& VerName, const std::string& Date,
                            const std::string& Copyright) {
  return VerName + " - " + Date + "\n" + Copyright;
}

std::string FileDateText(const std::string& FileName) {
  const QFileInfo info(QString::fromStdString(FileName));
  // A missing file ends here with an empty text, before a date is asked for.
  if (!info.exists()) return {};
  return QLocale::system().toString(info.lastModified().date(), QLocale::ShortFormat).toStdString();
}

std::string VersionReport(std::string_view ProgramName) {
  return std::string(ProgramName) + " " + ProgramVersion() + "\n" + std::string(kCopyright) + "\n" +
         std::string(kLicence) + "\n";
}

}  // namespace tlm
