#include "Linkck.h"

#include "FixedText.h"
#include "Messages.h"
#include "NumberFormat.h"
#include "type274.h"

namespace zodira {

namespace {

// A routine name is taken as a field of this many characters.
constexpr std::size_t nameLength = 12;
// Every message is built in a field of this many characters and handed over whole.
constexpr std::size_t messageLength = 800;
using MessageText = TextBuilder<messageLength>;

constexpr std::int32_t notApplicable = -1;
constexpr std::int32_t freeText = -1;
constexpr std::int32_t routineNotLinkedRow = 104;
constexpr std::int32_t typeNotLinkedRow = 105;

constexpr FixedText<messageLength> tauAlphaNotice = FixedText<messageLength>::blankFilled(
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
        case linkCheckOption::routineMissing:
        case linkCheckOption::routineMissingWarning: {
            message << RoutineName(callerName).shown() << " requires the routine "
                    << RoutineName(missingName).shown()
                    << " which was called but not linked into VODODO.dll or into an external DLL.";
            reportMessage(routineNotLinkedRow, message.text().whole(), option == linkCheckOption::routineMissing ? "FATAL" : "WARNING",
                          notApplicable, notApplicable);
            return;
        }
        case linkCheckOption::reportedByLinkck:
            reportMessage(typeNotLinkedRow, "Reported by LINKCK", "FATAL", notApplicable, *number);
            return;
        case linkCheckOption::tauAlphaNotice:
            reportMessage(freeText, tauAlphaNotice.whole(), "NOTICE", *number, notApplicable);
            return;
        case linkCheckOption::typeNotLinked:
            message << "TYPE " << plainDecimal(*number);
            reportMessage(typeNotLinkedRow, message.text().whole(), "FATAL", notApplicable, *number);
            return;
        default:
            message << "The subroutine " << RoutineName(callerName).shown()
                    << " has called LINKCK with an invalid operand.";
            reportMessage(freeText, message.text().whole(), "FATAL", notApplicable, *number);
            return;
    }
}

}  // namespace zodira
