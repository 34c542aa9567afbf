// Texts that the program's own files hold and its windows show as they are: UTF-8 without control
// characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvaine {

// The length of the UTF-8 character at the start of `text`, 0 when it is none (a stray or overlong byte,
// a surrogate, beyond U+10FFFF) or a control character (C0 or DEL).
std::size_t showableCharacter(std::string_view text);
// UTF-8 without control characters: what a window can show as it is.
bool isShowableText(std::string_view text);

}  // namespace morvaine
