#include "CommandLineWindows.h"

namespace type274run {

namespace {

// An argument as the C runtime splits it back: in quotes when it is empty or holds a blank or
// a quote, with the backslashes before a quote, and before the closing one, doubled.
std::wstring quotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::wstring windowsCommandLine(const std::filesystem::path& program, std::span<const std::string> arguments) {
    std::wstring commandLine = quotedArgument(program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + quotedArgument(std::filesystem::path(argument).wstring());
    }
    return commandLine;
}

}  // namespace type274run
