/*
 * Support code for the fuzz targets: it reports broken properties, confines the process to a
 * scratch directory, limits file sizes, and builds the arguments and result buffers handed to the
 * exports. Random bytes become texts, numbers and stated lengths that lean towards edge cases.
 * Arguments sit in memory where a stray read trips AddressSanitizer, while result buffers carry a
 * known byte pattern that is compared after the call. A mismatch ends in fail(), which writes to
 * the descriptor saved by enterScratchDirectory, so that function belongs before any call that may
 * disturb standard error.
 */
#include "FuzzSupport.h"

#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include "type274.h"

namespace fuzzing {

namespace {

// Starts as plain standard error so that fail() also works in a target that never enters a scratch
// directory.
int savedStandardError = STDERR_FILENO;
std::filesystem::path scratchDirectory;

// Steps out before deleting, so the process does not remove its own working directory.
void removeScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(scratchDirectory, ignored);
}

}  // namespace

// The size limit is lifted first because the saved descriptor may lead to a regular file, where
// the limit could cut the message off. std::abort skips atexit handlers, so the scratch directory
// remains after a failure.
void fail(const char* format, ...) {
    liftFileSizeLimit();
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // vsnprintf returns the untruncated length, or a negative value on error: a 3000-character
    // message gives 2047 here, an error gives 0.
    const std::size_t shown = std::min<std::size_t>(length > 0 ? static_cast<std::size_t>(length) : 0, sizeof text - 1);
    dprintf(savedStandardError, "\n*** property broken: %.*s\n", static_cast<int>(shown), text);
    std::abort();
}

void enterScratchDirectory() {
    savedStandardError = dup(STDERR_FILENO);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(savedStandardError)));
    std::string name = (std::filesystem::temp_directory_path() / "type274-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) fail("cannot make a scratch directory");
    scratchDirectory = name;
    std::filesystem::current_path(scratchDirectory);
    // Registered only once scratchDirectory is set, so the handler never runs with an empty path.
    std::atexit(removeScratchDirectory);
}

void limitFileSizes(std::uint64_t bytes) {
    // A write past the limit then fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit moves, and never above the hard one, so liftFileSizeLimit can raise it
    // again without privileges.
    limit.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(bytes), limit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
}

void liftFileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

NoElements::NoElements() : bytes_(new unsigned char[size]) { __asan_poison_memory_region(bytes_.get(), size); }

// This body runs before bytes_ is freed, so the allocator gets the block back unpoisoned.
NoElements::~NoElements() { __asan_unpoison_memory_region(bytes_.get(), size); }

CallerText::CallerText(std::string_view content) : statedLength_(static_cast<std::int32_t>(content.size())) {
    if (content.empty()) {
        none_ = std::make_unique<NoElements>();
        return;
    }
    // Exactly as long as the text, with no terminator, so reading one character too many leaves
    // the block.
    chars_.reset(new char[content.size()]);
    std::copy(content.begin(), content.end(), chars_.get());
}

CallerText CallerText::withNegativeLength(std::int32_t statedLength) {
    CallerText text{std::string_view{}};
    text.statedLength_ = statedLength;
    return text;
}

std::string_view CallerText::visible() const {
    // A negative length counts as empty; converted directly it would become a huge size.
    return {chars_.get(), static_cast<std::size_t>(std::max(statedLength_, 0))};
}

std::string consumeLineText(FuzzedDataProvider& input, std::size_t maxLength) {
    std::string text;
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            text = input.ConsumeRandomLengthString(maxLength);
            break;
        case 1: {
            const std::string piece = input.ConsumeRandomLengthString(16);
            const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, maxLength);
            while (!piece.empty() && text.size() < length) text += piece;
            // The repeats may overshoot: a 16-character piece with length 20 grows to 32 and is
            // cut to 20. An empty piece leaves the text empty, and the minimum keeps resize from
            // padding it with NULs.
            text.resize(std::min(text.size(), length));
            break;
        }
        case 2:
            text = input.ConsumeRandomLengthString(maxLength / 2);
            text.append(input.ConsumeIntegralInRange<std::size_t>(0, maxLength / 2), ' ');
            break;
        default:
            text.assign(input.ConsumeIntegralInRange<std::size_t>(0, maxLength), ' ');
            break;
    }
    // Line breaks are replaced so that the text always stays within one line.
    std::replace(text.begin(), text.end(), '\n', 'N');
    std::replace(text.begin(), text.end(), '\r', 'R');
    return text;
}

CallerText consumeCallerText(FuzzedDataProvider& input, std::size_t maxLength) {
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
        return CallerText::withNegativeLength(input.ConsumeIntegralInRange<std::int32_t>(INT32_MIN, -1));
    }
    return CallerText(consumeLineText(input, maxLength));
}

std::int32_t consumeNumber(FuzzedDataProvider& input) {
    static constexpr std::int32_t limits[] = {
        INT32_MIN, INT32_MIN + 1, -100000, -99999, -10000, -1001, ZODIRA_MESSAGES_HEADERS, -999,
        ZODIRA_MESSAGES_ENDED_NORMALLY, ZODIRA_MESSAGES_ENDED_WITH_ERRORS, -2, -1, 0, 1, 2,
        3, 4, 5, 6, 7, 8, 9, 10, 99, 100, 101, 250, 251, 299, 300, 301, 449, 450, 451, 452, 999, 1000, 1001,
        2999, 3000, 3001, 9999, 10000, 10001, 99999, 100000, INT32_MAX - 1, INT32_MAX,
    };
    if (input.ConsumeBool()) return input.PickValueInArray(limits);
    return input.ConsumeIntegral<std::int32_t>();
}

// Room is capped at the declared length plus one guard, so a stated length of INT32_MAX allocates
// little; a negative one gives no room, just the two guards.
ResultBuffer::ResultBuffer(std::int32_t statedLength, std::size_t declaredLength)
    : statedLength_(statedLength),
      declaredLength_(declaredLength),
      room_(std::min<std::size_t>(static_cast<std::size_t>(std::max(statedLength, 0)), declaredLength + guardLength)),
      bytes_(new char[room_ + 2 * guardLength]) {
    for (std::size_t i = 0; i < room_ + 2 * guardLength; ++i) bytes_[i] = pattern(i);
}

// The result must fill the smaller of room and declared length, blank-padded. For "NAV" with
// declared length 3, a stated length of 2 expects "NA", and 5 expects "NAV" with every later byte
// still holding its pattern.
void ResultBuffer::expectDelivered(const char* returned, std::string_view text, const char* query) const {
    FUZZ_EXPECT(returned == bytes_.get() + guardLength, "%s returned another address than the buffer's", query);
    const std::size_t written = std::min(room_, declaredLength_);
    text = text.substr(0, std::min(text.size(), declaredLength_));
    for (std::size_t i = 0; i < room_ + 2 * guardLength; ++i) {
        const bool inResult = i >= guardLength && i - guardLength < written;
        // Wraps around in the leading guard, but is used only when inResult holds.
        const std::size_t position = i - guardLength;
        const char expected = !inResult ? pattern(i) : position < text.size() ? text[position] : ' ';
        FUZZ_EXPECT(bytes_[i] == expected,
                    "%s with stated length %d (declared %zu): byte %td is 0x%02x, expected 0x%02x (%s)", query,
                    statedLength_, declaredLength_, static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(guardLength),
                    static_cast<unsigned char>(bytes_[i]), static_cast<unsigned char>(expected),
                    inResult ? "result" : "must be untouched");
    }
}

void ResultBuffer::expectUntouched(const char* returned, const char* query) const {
    FUZZ_EXPECT(returned == bytes_.get() + guardLength, "%s returned another address than the buffer's", query);
    for (std::size_t i = 0; i < room_ + 2 * guardLength; ++i) {
        FUZZ_EXPECT(bytes_[i] == pattern(i), "%s with stated length %d: byte %td changed, the buffer must be untouched",
                    query, statedLength_, static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(guardLength));
    }
}

std::int32_t consumeStatedLength(FuzzedDataProvider& input, std::size_t declaredLength) {
    const auto declared = static_cast<std::int32_t>(declaredLength);
    switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0: return INT32_MIN;
        case 1: return -1;
        case 2: return 0;
        case 3: return declared - 1;
        case 4: return declared;
        case 5: return declared + 1;
        case 6: return INT32_MAX;
        case 7: return input.ConsumeIntegral<std::int32_t>();
        default: return input.ConsumeIntegralInRange<std::int32_t>(0, declared + 40);
    }
}

}  // namespace fuzzing
