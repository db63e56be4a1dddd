// Text into the formats zolan writes: names from a plan can hold anything,
// so every writer passes them through one of these. Bytes that are not
// UTF-8 become U+FFFD, which keeps a JSON line and an XML page well formed.
#pragma once

#include <string_view>

#include "zolan/out.h"

namespace zolan {

// A JSON string, quotes included.
void AppendJsonString(Out& out, std::string_view text);
// Character data or an attribute value of XML (& < > " escaped; control
// characters XML does not allow become U+FFFD).
void AppendXmlText(Out& out, std::string_view text);
// A text cell of CSV, quoted when it holds a delimiter, quote, line break or
// an edge blank. One that starts with = + - @, a tab or a CR, which a
// spreadsheet would run as a formula, is written quoted after an apostrophe
// ("'=HYPERLINK(...)"), as the OWASP guidance on CSV injection says. Numbers
// never come here: they stay numbers.
void AppendCsvField(Out& out, std::string_view text);
// Text for the aligned table: line breaks and other control characters
// become blanks, so a row stays one line. Returns DisplayWidth(text).
int AppendPlainText(Out& out, std::string_view text);
// Columns the text takes on a terminal: one per character.
int DisplayWidth(std::string_view text);

}  // namespace zolan
