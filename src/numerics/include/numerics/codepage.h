#pragma once
// Text on disk is bytes in Windows-1251 (the Russian single-byte code page); inside the program it
// is UTF-8. Readers and writers convert at the boundary so files keep their byte layout.

#include <string>
#include <string_view>

namespace kestrane {

// Every byte maps to a character (0x98, unassigned, to U+0098 as the WHATWG index does), so any
// byte string survives the round trip.
std::string cp1251ToUtf8(std::string_view bytes);
// Characters Windows-1251 cannot hold, and malformed UTF-8, become '?'.
std::string utf8ToCp1251(std::string_view utf8);
// One character's UTF-8 bytes after `out`; a code point beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string &out, char32_t c);

} // namespace kestrane
