// The program's texts on their way to and from the wide Windows calls, in one place. The core's texts are
// in the ANSI code page (the presets' as the format has them, the editor's), the history's and the owned
// windows' in UTF-8; each has its own conversion here, so that the two are never mixed up.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace morvaine {

// ANSI code page to UTF-16 and back; a character the code page lacks becomes its default character, as
// the ANSI calls make it.
std::wstring fromAnsi(std::string_view text);
std::string toAnsi(std::wstring_view wide);
// A text file's bytes in the code page, whatever a text editor saved it as: UTF-16 with its byte order mark
// (either order), UTF-8 with its mark or, without one, bytes that are UTF-8 and more than ASCII; anything
// else is taken as it is, in the code page already.
std::string textInCodePage(std::string_view bytes);

// UTF-8 to UTF-16 and back; an invalid sequence becomes U+FFFD.
std::wstring fromUtf8(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

}  // namespace morvaine
