// Text from a user's file, made fit to quote in a message.
#pragma once

#include <string>
#include <string_view>

namespace type274run {

// The longest part of a field or line that a message quotes; a header line is quoted longer,
// since its names are what the message is about.
inline constexpr std::size_t longestExcerpt = 40;
inline constexpr std::size_t longestHeaderExcerpt = 200;

// The text between single quotes, with control bytes and backslashes written as escapes
// (\t, \x01, \\); a longer text is cut after `longest` bytes and its length told:
// 'abcdef'... (52428800 bytes).
std::string quotedExcerpt(std::string_view text, std::size_t longest = longestExcerpt);
// The same without the quotes, for a name in parentheses.
std::string escapedExcerpt(std::string_view text);
// The whole text with its control bytes written as escapes (\t, \x1b), backslashes as they
// are, for a path shown to the user on its own line.
std::string withControlsEscaped(std::string_view text);

}  // namespace type274run
