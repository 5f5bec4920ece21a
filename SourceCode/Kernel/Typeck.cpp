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

using MessageText = TextBuilder<360>;

constexpr std::int32_t typeInconsistency = 103;
constexpr std::int32_t freeText = -1;

void reportFatal(MessageText& message, InfoRecord info) {
    reportMessage(typeInconsistency, message.text().whole(), "FATAL", info[ZODIRA_INFO_UNIT_NUMBER], info[ZODIRA_INFO_TYPE_NUMBER]);
}

void reportNotice(MessageText& message, InfoRecord info) {
    reportMessage(freeText, message.text().whole(), "Notice", info[ZODIRA_INFO_UNIT_NUMBER], info[ZODIRA_INFO_TYPE_NUMBER]);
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

// Books INFO(10) spots of the single-precision storage array for the unit, for good: INFO(10)
// becomes the first spot of the block. The next free spot stops at INT32_MAX, the largest the
// store can hold; a block that runs past the array is reported, whatever its size.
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
        case 2:
            message << "The component model has reported an unspecified error. Please check the input file for"
                       " possible sources of error.";
            reportFatal(message, info);
            return;
        case 3:
            message << "An illegal INPUT value has been reported by the model. The model has reported that Input "
                    << plainDecimal(*nInputs)
                    << " is the problem - but this may not be the case. Please check the component configuration. ";
            reportFatal(message, info);
            return;
        case 4:
            message << "An illegal PARAMETER value has been reported by the model. The model has reported that"
                       " Parameter "
                    << plainDecimal(*nParameters)
                    << " is the problem - but this may not be the case. Please check the component configuration. ";
            reportFatal(message, info);
            return;
        case 5:
            message << "An illegal DERIVATIVE value has been reported by the model. The model has reported that"
                       " dERIVATIVE "
                    << plainDecimal(*nDerivatives)
                    << " is the  problem - but this may not be the case. Please check the component configuration. ";
            reportFatal(message, info);
            return;
        case 6:
            message << "The maximum number of occurences of this component model in a ZODIRA input file has been"
                       " exceeded.";
            reportFatal(message, info);
            return;
        case 7:
            return;
        case 8:
            linkCheck("TYPECK", "DUMMY ", 5, &info[ZODIRA_INFO_TYPE_NUMBER]);
            return;
        default:
            checkUnit(info, nInputs, nParameters, nDerivatives);
            return;
    }
}

}  // namespace zodira

extern "C" void TYPECK(const int32_t* option, int32_t* info, const int32_t* nInputs, const int32_t* nParameters,
                       const int32_t* nDerivatives) {
    zodira::typeCheck(*option, zodira::InfoRecord(info), nInputs, nParameters, nDerivatives);
}
