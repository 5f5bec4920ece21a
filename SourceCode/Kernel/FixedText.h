// Fixed-length text: runs of 8-bit characters without terminator, left-aligned and
// blank-padded. Every routine of the library pads, trims and compares through these.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace zodira {

constexpr char blank = ' ';

// The text without its trailing blanks; leading blanks are significant and stay.
constexpr std::string_view trimTrailingBlanks(std::string_view text) {
    std::size_t end = text.size();
    if (!std::is_constant_evaluated()) {
        // The padding of a wide field is passed over 64 characters at a time (as 16-byte
        // vectors where the compiler has them), then 8.
        using Sixteen = std::uint64_t __attribute__((vector_size(16)));
        const auto nonBlanksOfSixteenAt = [text](std::size_t at) {
            Sixteen chars;
            std::memcpy(&chars, text.data() + at, sizeof chars);
            return chars ^ 0x2020202020202020u;
        };
        while (end >= 64) {
            const Sixteen any = nonBlanksOfSixteenAt(end - 64) | nonBlanksOfSixteenAt(end - 48) |
                                nonBlanksOfSixteenAt(end - 32) | nonBlanksOfSixteenAt(end - 16);
            if ((any[0] | any[1]) != 0) break;
            end -= 64;
        }
        const auto nonBlanksOfEightAt = [text](std::size_t at) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            return word ^ 0x2020202020202020u;
        };
        while (end >= 8 && nonBlanksOfEightAt(end - 8) == 0) end -= 8;
    }
    while (end > 0 && text[end - 1] == blank) --end;
    return text.substr(0, end);
}

// Copies text into the field, cutting it at the field's length or filling the rest with blanks.
constexpr void fillText(std::span<char> field, std::string_view text) {
    const std::size_t copied = std::min(field.size(), text.size());
    std::copy_n(text.data(), copied, field.data());
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(copied), field.end(), blank);
}

// Equality of two texts with the shorter one taken as padded with blanks. Texts of the same
// length are equal so exactly when their characters are.
constexpr bool equalPadded(std::string_view left, std::string_view right) {
    if (left.size() == right.size()) return left == right;
    return trimTrailingBlanks(left) == trimTrailingBlanks(right);
}

// A text of exactly N characters. Default-constructed it holds character code 0 throughout,
// which is what a store variable that nothing has written holds.
template <std::size_t N>
struct FixedText {
    static constexpr std::size_t length = N;
    std::array<char, N> chars{};

    static constexpr FixedText blankFilled(std::string_view text) {
        FixedText result;
        result.assign(text);
        return result;
    }

    constexpr void assign(std::string_view text) { fillText(chars, text); }
    constexpr std::string_view whole() const { return {chars.data(), N}; }
    constexpr std::string_view view() const { return trimTrailingBlanks(whole()); }
    // A text of the same length is compared as N characters at once, which the compiler does
    // without a call.
    constexpr bool operator==(std::string_view other) const {
        if (other.size() == N) return std::equal(chars.begin(), chars.end(), other.data());
        return equalPadded(whole(), other);
    }
};

// Text building in a fixed field: appends cut at the field's end, the rest blank.
template <std::size_t N>
class TextBuilder {
public:
    constexpr TextBuilder& operator<<(std::string_view piece) {
        const std::size_t copied = std::min(piece.size(), N - used_);
        std::copy_n(piece.data(), copied, field_.chars.data() + used_);
        used_ += copied;
        return *this;
    }
    constexpr const FixedText<N>& text() {
        std::fill(field_.chars.begin() + static_cast<std::ptrdiff_t>(used_), field_.chars.end(), blank);
        return field_;
    }

private:
    FixedText<N> field_{};
    std::size_t used_ = 0;
};

// A text argument received through the calling contract: an address and a length by value.
// A negative length counts as 0; nothing beyond the stated length is ever read.
inline std::string_view callerText(const char* address, std::int32_t length) {
    if (address == nullptr || length <= 0) return {};
    return {address, static_cast<std::size_t>(length)};
}

// Delivers a text result of declaredLength characters (text, blank-filled) into a caller's
// buffer, never writing past the length the caller stated; characters beyond are untouched.
inline char* deliverText(char* buffer, std::int32_t bufferLength, std::string_view text,
                         std::size_t declaredLength) {
    const std::size_t room = bufferLength > 0 ? static_cast<std::size_t>(bufferLength) : 0;
    if (buffer != nullptr) fillText({buffer, std::min(room, declaredLength)}, text.substr(0, declaredLength));
    return buffer;
}

// The same for a fixed text no longer than the declared length: when the caller's buffer holds
// the whole result, both lengths are known here and the copy and the fill take no calls.
template <std::size_t DeclaredLength, std::size_t N>
inline char* deliverFixedText(char* buffer, std::int32_t bufferLength, const FixedText<N>& text) {
    static_assert(N <= DeclaredLength, "the text fits its declared length");
    if (buffer == nullptr || bufferLength < static_cast<std::int32_t>(DeclaredLength)) {
        return deliverText(buffer, bufferLength, text.whole(), DeclaredLength);
    }
    std::memcpy(buffer, text.chars.data(), N);
    std::memset(buffer + N, blank, DeclaredLength - N);
    return buffer;
}

}  // namespace zodira
