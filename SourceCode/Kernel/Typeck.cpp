#include "Typeck.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "FixedText.h"
#include "Linkck.h"
#include "Messages.h"
#include "NumberFormat.h"
#include "ZodiraData.h"
#include "type274.h"

namespace zodira {

namespace {

// Every message is built in a field of this many characters and handed over whole.
constexpr std::size_t messageLength = 360;
using MessageText = TextBuilder<messageLength>;

constexpr std::int32_t typeInconsistency = 103;
constexpr std::int32_t freeText = -1;

// The actions, by the absolute value of the option; every other value checks the unit.
enum Action : std::int64_t {
    unspecifiedError = 2,
    illegalInput = 3,
    illegalParameter = 4,
    illegalDerivative = 5,
    tooManyInstances = 6,
    nothing = 7,
    typeNotLinked = 8,
};

// How the type checker has the link checker report a TYPE that stands in for one not linked.
constexpr std::string_view linkCheckCaller = "TYPECK";
constexpr std::string_view linkCheckMissing = "DUMMY ";

void reportFatal(MessageText& message, InfoRecord info) {
    reportMessage(typeInconsistency, message.text().whole(), "FATAL", info[ZODIRA_INFO_UNIT_NUMBER],
                  info[ZODIRA_INFO_TYPE_NUMBER]);
}

void reportNotice(MessageText& message, InfoRecord info) {
    reportMessage(freeText, message.text().whole(), "Notice", info[ZODIRA_INFO_UNIT_NUMBER],
                  info[ZODIRA_INFO_TYPE_NUMBER]);
}

// One count check: a required count that is negative switches it off.
void checkCount(std::string_view what, std::int32_t required, std::int32_t specified, InfoRecord info) {
    if (required < 0 || required == specified) return;
    MessageText message;
    message << "An illegal number of " << what
            << " has been specified for this component. Please check the component configuration. "
            << plainDecimal(required) << " " << what << " are required and " << plainDecimal(specified)
            << " were specified.";
    reportFatal(message, info);
}

// Books the requested spots of the single-precision storage array for the unit, for good: the
// request becomes the first spot of the block. The next free spot stops at INT32_MAX, the
// largest the store can hold; a block that runs past the array is reported, whatever its size.
void bookStorage(InfoRecord info) {
    const std::int32_t requested = info[ZODIRA_INFO_STORAGE_SPOTS];
    if (requested <= 0) return;
    info[ZODIRA_INFO_STORAGE_SPOTS] = S_ARRAY_NEXT;
    const std::int64_t blockEnd = std::int64_t{S_ARRAY_NEXT} + requested;
    S_ARRAY_NEXT = static_cast<std::int32_t>(std::min<std::int64_t>(blockEnd, INT32_MAX));

    MessageText notice;
    notice << "The component model has requested " << plainDecimal(requested)
           << " storage spots in the single-precision storage array (S). All version 16 component models"
              " should be modified to utilize the double precision storage array.";
    reportNotice(notice, info);

    // The block may end on the last spot, S_ARRAY_SIZE, and no further.
    if (blockEnd > std::int64_t{S_ARRAY_SIZE} + 1) {
        MessageText overrun;
        overrun << "The component model has requested " << plainDecimal(requested)
                << " storage spots in the single-precision storage array (S).  This request has exhausted the"
                   " available storage array (size = "
                << plainDecimal(S_ARRAY_NEXT) << ") and the simulation cannot be completed.";
        reportFatal(overrun, info);
    }
}

void checkUnit(InfoRecord info, const std::int32_t* nInputs, const std::int32_t* nParameters,
               const std::int32_t* nDerivatives) {
    checkCount("INPUTS", *nInputs, info[ZODIRA_INFO_INPUTS], info);
    checkCount("PARAMETERS", *nParameters, info[ZODIRA_INFO_PARAMETERS], info);
    checkCount("DERIVATIVES", *nDerivatives, info[ZODIRA_INFO_DERIVATIVES], info);
    bookStorage(info);
}

}  // namespace

void typeCheck(std::int32_t option, InfoRecord info, const std::int32_t* nInputs, const std::int32_t* nParameters,
               const std::int32_t* nDerivatives) {
    // Widened first: the absolute value of INT32_MIN does not fit in 32 bits.
    const std::int64_t action = option < 0 ? -std::int64_t{option} : std::int64_t{option};
    MessageText message;
    switch (action) {
        case unspecifiedError:
            message << "The component model has reported an unspecified error. Please check the input file for"
                       " possible sources of error.";
            reportFatal(message, info);
            return;
        case illegalInput:
            message << "An illegal INPUT value has been reported by the model. The model has reported that Input "
                    << plainDecimal(*nInputs)
                    << " is the problem - but this may not be the case. Please check the component configuration. ";
            reportFatal(message, info);
            return;
        case illegalParameter:
            message << "An illegal PARAMETER value has been reported by the model. The model has reported that"
                       " Parameter "
                    << plainDecimal(*nParameters)
                    << " is the problem - but this may not be the case. Please check the component configuration. ";
            reportFatal(message, info);
            return;
        case illegalDerivative:
            message << "An illegal DERIVATIVE value has been reported by the model. The model has reported that"
                       " dERIVATIVE "
                    << plainDecimal(*nDerivatives)
                    << " is the  problem - but this may not be the case. Please check the component configuration. ";
            reportFatal(message, info);
            return;
        case tooManyInstances:
            message << "The maximum number of occurences of this component model in a ZODIRA input file has been"
                       " exceeded.";
            reportFatal(message, info);
            return;
        case nothing:
            return;
        case typeNotLinked:
            linkCheck(linkCheckCaller, linkCheckMissing, linkCheckOption::typeNotLinked, &info[ZODIRA_INFO_TYPE_NUMBER]);
            return;
        default:
            checkUnit(info, nInputs, nParameters, nDerivatives);
            return;
    }
}

}  // namespace zodira
