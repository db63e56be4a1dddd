// UTF-8, the encoding of the terminals, the sources' texts and the files
// the suite writes: one encoder and one decoder of a code point.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Appends the UTF-8 form of code point cp (1 to 4 bytes). A value that is
// no code point (a surrogate, or past U+10FFFF) is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// Number of bytes AppendUtf8 writes for cp.
int Utf8Length(char32_t cp);

// Decodes one UTF-8 sequence at the front of text. Returns the code point and
// sets length to the bytes used; malformed input gives U+FFFD with length 1.
char32_t DecodeUtf8(std::string_view text, int& length);

}  // namespace kit
