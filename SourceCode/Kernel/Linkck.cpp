#include "Linkck.h"

#include "FixedText.h"
#include "Messages.h"
#include "NumberFormat.h"
#include "type274.h"

namespace zodira {

namespace {

constexpr std::size_t nameLength = 12;
using MessageText = TextBuilder<800>;

constexpr std::int32_t notApplicable = -1;
constexpr std::int32_t freeText = -1;
constexpr std::int32_t routineNotLinked = 104;
constexpr std::int32_t typeNotLinked = 105;

constexpr FixedText<800> tauAlphaNotice = FixedText<800>::blankFilled(
    "The referenced UNIT calls the TAUALPHA subroutine, which is found in the kernel file Talf.");

// A routine name as a message shows it: taken as a 12-character field, its leading blanks
// moved to the end and the trailing blanks cut off.
struct RoutineName {
    FixedText<nameLength> field;

    explicit RoutineName(std::string_view name) { field.assign(name); }
    std::string_view shown() const {
        const std::string_view whole = field.whole();
        const std::size_t first = whole.find_first_not_of(blank);
        return first == std::string_view::npos ? std::string_view{} : trimTrailingBlanks(whole.substr(first));
    }
};

}  // namespace

void linkCheck(std::string_view callerName, std::string_view missingName, std::int32_t option,
               const std::int32_t* number) {
    MessageText message;
    switch (option) {
        case 1:
        case 2: {
            message << RoutineName(callerName).shown() << " requires the routine "
                    << RoutineName(missingName).shown()
                    << " which was called but not linked into VODODO.dll or into an external DLL.";
            reportMessage(routineNotLinked, message.text().whole(), option == 1 ? "FATAL" : "WARNING",
                          notApplicable, notApplicable);
            return;
        }
        case 3:
            reportMessage(typeNotLinked, "Reported by LINKCK", "FATAL", notApplicable, *number);
            return;
        case 4:
            reportMessage(freeText, tauAlphaNotice.whole(), "NOTICE", *number, notApplicable);
            return;
        case 5:
            message << "TYPE " << plainDecimal(*number);
            reportMessage(typeNotLinked, message.text().whole(), "FATAL", notApplicable, *number);
            return;
        default:
            message << "The subroutine " << RoutineName(callerName).shown()
                    << " has called LINKCK with an invalid operand.";
            reportMessage(freeText, message.text().whole(), "FATAL", notApplicable, *number);
            return;
    }
}

}  // namespace zodira

extern "C" void LINKCK(const char* callerName, const char* missingName, const int32_t* option, const int32_t* number,
                       int32_t callerNameLength, int32_t missingNameLength) {
    zodira::linkCheck(zodira::callerText(callerName, callerNameLength),
                      zodira::callerText(missingName, missingNameLength), *option, number);
}
