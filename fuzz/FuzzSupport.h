// What the fuzz targets share: failure reports that libFuzzer records as crashes, a scratch
// working directory, text arguments held in exactly their stated length, and caller result
// buffers watched by guard bytes.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fuzzing {

// Reports a broken property on the real standard error and aborts, which libFuzzer records as
// a crash together with the input that caused it.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define FUZZ_EXPECT(condition, ...)                       \
    do {                                                  \
        if (!(condition)) ::fuzzing::fail(__VA_ARGS__);   \
    } while (0)

// Once per process: a fresh directory under the temporary directory becomes the working
// directory, where the library writes its log file. Sanitizer reports keep going to the real
// standard error while the targets redirect standard error, the listing unit, to a file.
void enterScratchDirectory();

// The largest size that any file may grow to, as on a disk that is full beyond it: a write past
// it is cut short. Lifted again by liftFileSizeLimit, and before any failure is reported.
void limitFileSizes(std::uint64_t bytes);
void liftFileSizeLimit();

// An address of no element: poisoned memory, so that any read or write through it is an
// AddressSanitizer report (a zero-size allocation would still give one readable byte).
class NoElements {
public:
    NoElements();
    ~NoElements();
    NoElements(const NoElements&) = delete;
    NoElements& operator=(const NoElements&) = delete;
    void* address() const { return bytes_.get(); }

private:
    static constexpr std::size_t size = 16;
    std::unique_ptr<unsigned char[]> bytes_;
};

// A text argument held on the heap in exactly its stated number of characters, so that any
// read past it is an AddressSanitizer report. An empty text or a negative stated length holds
// no character at all.
class CallerText {
public:
    explicit CallerText(std::string_view content);
    static CallerText withNegativeLength(std::int32_t statedLength);

    const char* address() const { return chars_ ? chars_.get() : static_cast<const char*>(none_->address()); }
    std::int32_t length() const { return statedLength_; }
    // The characters that the library may read.
    std::string_view visible() const;

private:
    std::unique_ptr<char[]> chars_;
    std::unique_ptr<NoElements> none_;
    std::int32_t statedLength_ = 0;
};

// Text of a caller: raw bytes, a pattern repeated past the 1000 characters of a line, text with
// trailing blanks, or blanks only. Line breaks are kept out, since a line break inside a text
// would end a line of the files in the middle of a record.
std::string consumeLineText(FuzzedDataProvider& input, std::size_t maxLength);
// The same as a caller's text argument, now and then with a negative stated length.
CallerText consumeCallerText(FuzzedDataProvider& input, std::size_t maxLength);

// Any 32-bit value, with the ones that sit on the limits of the store and of the type coming
// up often.
std::int32_t consumeNumber(FuzzedDataProvider& input);

// A caller's result buffer for a text of `declaredLength` characters, with the length the
// caller states: any 32-bit value. The buffer holds the stated number of characters (capped a
// little above the declared length, past which nothing may be written anyway), with guard bytes
// before and after; every byte starts with a known pattern.
class ResultBuffer {
public:
    ResultBuffer(std::int32_t statedLength, std::size_t declaredLength);

    char* address() { return bytes_.get() + guardLength; }
    std::int32_t statedLength() const { return statedLength_; }

    // The first min(stated, declared) characters hold `text` blank-filled to the declared
    // length, every other byte kept its value, and the query returned the buffer.
    void expectDelivered(const char* returned, std::string_view text, const char* query) const;
    // No byte changed, and the query returned the buffer.
    void expectUntouched(const char* returned, const char* query) const;

private:
    static constexpr std::size_t guardLength = 32;
    static char pattern(std::size_t position) { return static_cast<char>(0xA5 ^ (position * 7)); }

    std::int32_t statedLength_;
    std::size_t declaredLength_;
    std::size_t room_;
    std::unique_ptr<char[]> bytes_;
};

// A stated length for a result of `declaredLength` characters: negative, zero, shorter than
// the result, exactly it, longer, or the largest int32.
std::int32_t consumeStatedLength(FuzzedDataProvider& input, std::size_t declaredLength);

}  // namespace fuzzing
