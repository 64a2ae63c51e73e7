#include "env/decimal.h"

#include <QLocale>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <string>

namespace tlm {

namespace {

std::atomic<char> overrideSep{0};

}  // namespace

char DecimalSeparatorOfEnvironment() {
  // The precedence of the C library, without asking it.
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return DecimalSeparatorOfLocale(value);
  }
  return '.';
}

char DecimalSeparatorOfLocale(std::string_view localeName) {
  std::string name(localeName.substr(0, localeName.find('@')));
  name = name.substr(0, name.find('.'));
  if (name.empty() || name == "C" || name == "POSIX") return '.';
  const QLocale locale(QString::fromStdString(name));
  if (locale.language() == QLocale::C) return '.';
  const QString point = locale.decimalPoint();
  if (point.size() != 1) return '.';
  const char16_t c = point.at(0).unicode();
  // Only a single ASCII mark can stand in number text that the readers take apart bytewise.
  if (c <= 0x20 || c >= 0x7f || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' ||
      c == 'E')
    return '.';
  return static_cast<char>(c);
}

char DecimalSeparator() {
  const char sep = overrideSep.load(std::memory_order_relaxed);
  if (sep) return sep;
  static const char fromEnvironment = DecimalSeparatorOfEnvironment();
  return fromEnvironment;
}

void SetDecimalSeparator(char sep) { overrideSep.store(sep, std::memory_order_relaxed); }

}  // namespace tlm
