#include "kit/posix/locale_charset.h"

#include <langinfo.h>

#include <clocale>

#include "kit/core/settings.h"

namespace kit::posix {

CharsetChoice ChooseCharset() {
  const LocaleSettings settings = ReadLocaleSettings();
  CharsetChoice choice;
  choice.locale = EffectiveLocale(settings.lc_all, settings.lc_ctype, settings.lang);
  if (const auto named = CharsetOfLocaleName(choice.locale.value)) {
    choice.charset = *named;
    return choice;
  }
  // "es_ES": its codeset is whatever the locale was made with. The same
  // variables, in the same order, choose it here.
  choice.asked_library = true;
  if (std::setlocale(LC_CTYPE, "")) {
    choice.codeset = ::nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
  }
  choice.charset = choice.codeset.empty() ? Charset::kAscii : CharsetOfCodeset(choice.codeset);
  return choice;
}

TerminalCharset DecideTerminalCharset(const CharsetChoice& choice, const TerminalTraits& traits) {
  return MakeTerminalCharset(choice.charset, ReadTerminalDatabase().term, traits);
}

std::string ForTheTerminal(std::string_view utf8) {
  return EncodeText(utf8, ChooseCharset().charset);
}

}  // namespace kit::posix
