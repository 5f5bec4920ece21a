// The scalar and text queries through their exports. Each input first lays out the four per-unit
// text tables (counts, owners and some texts of its choosing), then asks any query with any unit,
// entry index and stated buffer length. Properties: a text result is its declared length
// blank-filled and cut at the stated length, nothing past either is written, an entry index
// finds the unit's own entry of that rank or the fallback text, and the scalar answers stay the
// store's load-time values.
#include <algorithm>
#include <array>
#include <cstdio>

#include "FuzzSupport.h"
#include "ZodiraData.h"
#include "type274.h"

using namespace zodira;
using fuzzing::ResultBuffer;

namespace {

using UnitEntryQuery = char* (char*, int32_t, const int32_t*, const int32_t*);

// One of the four per-unit tables: its owners, texts, count, declared length and fallback.
template <std::size_t L, std::int32_t N>
struct UnitTable {
    // Serves twice: as the start of the baseline texts and as the label passed along when an
    // answer is checked.
    const char* name;
    UnitEntryQuery* query;
    // The owners, the texts and the count are references to the store's own variables, so what
    // layOut() writes is what the export reads, with no copying between them. It also means that
    // an edit outlives the input until restore() undoes it.
    Table<std::int32_t, N>& owners;
    Table<FixedText<L>, N>& texts;
    std::int32_t& count;
    std::string_view fallback;
    // The texts that setBaseline() made, kept apart from the store so that restore() can put them
    // back after an input has overwritten some.
    std::array<FixedText<L>, N> baseline{};

    // Every text gets a deterministic content of its own, so that each input starts alike.
    void setBaseline() {
        // Entries count from 1 in the store's tables but from 0 in the baseline array, hence the
        // entry - 1 here and in restore().
        for (std::int32_t entry = 1; entry <= N; ++entry) {
            char text[24];
            std::snprintf(text, sizeof text, "%s entry %d", name, entry);
            baseline[static_cast<std::size_t>(entry - 1)].assign(text);
            texts(entry) = baseline[static_cast<std::size_t>(entry - 1)];
        }
    }

    // The count, the owners (a few units, so that they share the table) and some texts.
    void layOut(FuzzedDataProvider& input, const std::array<std::int32_t, 4>& units) {
        // Both ends are wanted: 0 makes the fallback the right answer to every question, N puts
        // the whole table in play.
        count = input.ConsumeIntegralInRange<std::int32_t>(0, N);
        const std::size_t pattern = input.ConsumeIntegralInRange<std::size_t>(1, units.size());
        for (std::int32_t entry = 1; entry <= N; ++entry) {
            // The owners repeat with the period `pattern`. With 1 every entry belongs to units[0];
            // with 3 the entries 1, 2, 3, 4 belong to units[1], units[2], units[0], units[1], so
            // each of these units finds its entries scattered among the others'.
            owners(entry) = units[static_cast<std::size_t>(entry) % pattern];
        }
        // An edit may hit any entry up to N, also one past the count, which expected() never looks
        // at: an answer taken from there is a mismatch.
        for (int edits = input.ConsumeIntegralInRange(0, 4); edits > 0; --edits) {
            const auto entry = input.ConsumeIntegralInRange<std::int32_t>(1, N);
            owners(entry) = input.ConsumeBool() ? input.PickValueInArray(units) : fuzzing::consumeNumber(input);
            // Without the fill, a text shorter than the old one leaves the old tail behind it;
            // with it, NUL characters follow the new text. Both kinds of content are worth asking
            // for.
            if (input.ConsumeBool()) texts(entry).chars.fill('\0');
            const std::string text = input.ConsumeRandomLengthString(L);
            // The string has at most L characters, the declared length of an entry, and may hold
            // any byte value.
            std::copy(text.begin(), text.end(), texts(entry).chars.begin());
        }
    }

    // The tables live as long as the process and the fuzzer runs many inputs in it, so without
    // this an input's result would depend on those before it, and a failure could not be repeated
    // from its input alone.
    void restore() {
        count = 0;
        std::fill(owners.items.begin(), owners.items.end(), 0);
        for (std::int32_t entry = 1; entry <= N; ++entry) texts(entry) = baseline[static_cast<std::size_t>(entry - 1)];
    }

    // The unit's entry of rank `index` among entries 1 to count, or the fallback.
    std::string_view expected(std::int32_t unit, std::int32_t index) const {
        // With a count of 3, owners 5, 7, 5 and the question unit 5, index 2, entry 1 gets rank 1,
        // entry 2 is passed over and entry 3 gets rank 2, so its text is the answer. Index 3 runs
        // off the end and gets the fallback.
        std::int32_t rank = 0;
        for (std::int32_t entry = 1; entry <= count; ++entry) {
            // The rank rises only when the owner matches, as && skips its right side otherwise. It
            // is at least 1 when compared, so an index of 0 or below never matches.
            if (owners(entry) == unit && ++rank == index) return texts(entry).whole();
        }
        return fallback;
    }

    // Reads the tables but leaves them alone, so any number of questions may follow one layOut().
    void ask(FuzzedDataProvider& input, const std::array<std::int32_t, 4>& units) const {
        // Units from the laid-out four make hits likely; a free number mostly asks for a unit that
        // owns nothing.
        const std::int32_t unit = input.ConsumeBool() ? input.PickValueInArray(units) : fuzzing::consumeNumber(input);
        // The small range takes in the ranks that a unit can plausibly have and the two values
        // just below the first one.
        const std::int32_t index = input.ConsumeBool() ? input.ConsumeIntegralInRange(-1, 8) : fuzzing::consumeNumber(input);
        // The stated length is chosen apart from L, the length that the text is declared with,
        // since the answer has to respect both.
        ResultBuffer buffer(fuzzing::consumeStatedLength(input, L), L);
        const char* returned = query(buffer.address(), buffer.statedLength(), &unit, &index);
        buffer.expectDelivered(returned, expected(unit, index), name);
    }
};

// The fallback texts are written out here instead of being taken from the library, so that a
// change of them there shows up as a mismatch.
UnitTable<maxFileWidth, nMaxFormats> formats{"GETFORMAT", ZODIRAFUNCTIONS_mp_GETFORMAT, FORMAT_UNIT, FORMAT_LINE,
                                             NFORMATS, "***"};
UnitTable<maxLabelLength, nMaxLabels> labels{"GETLABEL", ZODIRAFUNCTIONS_mp_GETLABEL, LABEL_UNIT, LABEL, NLABELS,
                                             "Label not available"};
// Descriptions and variable units have the same capacity but separate owners, counts and texts, so
// each is laid out and restored on its own.
UnitTable<maxDescripLength, nMaxDescriptions> descriptions{"GETVARIABLEDESCRIPTION",
                                                           ZODIRAFUNCTIONS_mp_GETVARIABLEDESCRIPTION, DESCRIP_UNIT,
                                                           DESCRIP, NDESCRIPS, "Not available"};
UnitTable<maxVarUnitLength, nMaxDescriptions> varUnits{"GETVARIABLEUNITS", ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS,
                                                       VARUNIT_UNIT, VARUNIT, NVARUNITS, "Unknown"};

// The text is held by reference and read when the answer is compared, so the expectation is what
// the store holds at that moment, not a copy from start-up.
struct StoredText {
    const char* name;
    char* (*query)(char*, int32_t);
    const PathText& text;
};

const StoredText storedTexts[] = {
    {"GETDECKFILENAME", ZODIRAFUNCTIONS_mp_GETDECKFILENAME, DECKFILENAME},
    {"GETZODIRAEXEDIR", ZODIRAFUNCTIONS_mp_GETZODIRAEXEDIR, ZODIRA_EXE_DIR},
    {"GETZODIRAINPUTFILEDIR", ZODIRAFUNCTIONS_mp_GETZODIRAINPUTFILEDIR, ZODIRA_INPUT_FILE_DIR},
    {"GETZODIRAROOTDIR", ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR, ZODIRA_ROOT_DIR},
    {"GETZODIRAUSERLIBDIR", ZODIRAFUNCTIONS_mp_GETZODIRAUSERLIBDIR, ZODIRA_USER_LIB_DIR},
    {"GETZODIRADEBUGLIBDIR", ZODIRAFUNCTIONS_mp_GETZODIRADEBUGLIBDIR, ZODIRA_DEBUG_LIB_DIR},
};

// The expected values are literals on purpose: comparing with the store's own variables would not
// notice that one of them had changed. Whatever this target writes must therefore stay away from
// the values listed here.
void checkScalarQueries() {
    const struct {
        const char* name;
        int32_t (*query)();
        int32_t expected;
    } integers[] = {
        {"GETMAXDESCRIPLENGTH", ZODIRAFUNCTIONS_mp_GETMAXDESCRIPLENGTH, 25},
        {"GETMAXFILEWIDTH", ZODIRAFUNCTIONS_mp_GETMAXFILEWIDTH, 1000},
        {"GETMAXLABELLENGTH", ZODIRAFUNCTIONS_mp_GETMAXLABELLENGTH, 300},
        {"GETMAXPATHLENGTH", ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH, 300},
        {"GETNMAXSTORAGESPOTS", ZODIRAFUNCTIONS_mp_GETNMAXSTORAGESPOTS, 10000},
        {"GETNMAXITERATIONS", ZODIRAFUNCTIONS_mp_GETNMAXITERATIONS, 50},
        {"GETNMAXWARNINGS", ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS, 50},
        {"GETNTIMESTEPS", ZODIRAFUNCTIONS_mp_GETNTIMESTEPS, 0},
        {"GETNUMERICALSOLVER", ZODIRAFUNCTIONS_mp_GETNUMERICALSOLVER, 0},
        {"GETTIMEREPORT", ZODIRAFUNCTIONS_mp_GETTIMEREPORT, 0},
        {"GETVERSIONNUMBER", ZODIRAFUNCTIONS_mp_GETVERSIONNUMBER, 0},
        {"GETMINORVERSIONNUMBER", ZODIRAFUNCTIONS_mp_GETMINORVERSIONNUMBER, 0},
        {"GETLISTINGFILELOGICALUNIT", ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT, 0},
        {"GETNUMBEROFERRORS", ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS, 0},
        {"GETNUMBEROFWARNINGS", ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS, 0},
        {"ERRORFOUND", ZODIRAFUNCTIONS_mp_ERRORFOUND, 0},
        {"CHECKSTABILITY", ZODIRAFUNCTIONS_mp_CHECKSTABILITY, 1},
    };
    for (const auto& scalar : integers) {
        FUZZ_EXPECT(scalar.query() == scalar.expected, "%s answered %d, expected %d", scalar.name, scalar.query(),
                    scalar.expected);
    }
    const struct {
        const char* name;
        double (*query)();
        double expected;
    } doubles[] = {
        {"GETMINIMUMTIMESTEP", ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP, 2.7777778086601757e-05},
        {"GETSIMULATIONSTARTTIME", ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME, 0.0},
        {"GETSIMULATIONSTARTTIMEV15", ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIMEV15, -9999.0},
        {"GETSIMULATIONSTOPTIME", ZODIRAFUNCTIONS_mp_GETSIMULATIONSTOPTIME, 0.0},
        {"GETSIMULATIONTIMESTEP", ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP, 1.0},
        {"GETCONVERGENCETOLERANCE", ZODIRAFUNCTIONS_mp_GETCONVERGENCETOLERANCE, 0.001},
    };
    for (const auto& scalar : doubles) {
        // The comparison is exact, because a stored value is handed over and nothing is computed
        // that could round. Seventeen significant digits are enough to tell any two doubles apart
        // in the message.
        FUZZ_EXPECT(scalar.query() == scalar.expected, "%s answered %.17g, expected %.17g", scalar.name,
                    scalar.query(), scalar.expected);
    }
}

// The iteration element of a unit's stored record; any unit outside 1 to 1000 answers -1.
void askIterationNumber(FuzzedDataProvider& input) {
    const std::int32_t unit = fuzzing::consumeNumber(input);
    // The range check guards the write as well as the read: for a unit outside the table nothing
    // is stored and -1 is expected.
    const bool stored = decltype(INFO)::inRange(ZODIRA_INFO_ITERATION, unit);
    if (stored) INFO(ZODIRA_INFO_ITERATION, unit) = input.ConsumeIntegral<std::int32_t>();
    const std::int32_t expected = stored ? INFO(ZODIRA_INFO_ITERATION, unit) : -1;
    FUZZ_EXPECT(ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER(&unit) == expected, "GETITERATIONNUMBER(%d) answered %d, expected %d",
                unit, ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER(&unit), expected);
    // Comes after the last query of the unit, so that no chosen value is left in the record for
    // later inputs.
    if (stored) INFO(ZODIRA_INFO_ITERATION, unit) = 0;
}

}  // namespace

// libFuzzer calls this once before the first input. The baselines must exist by then, since
// restore() copies them into the store at the end of each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    formats.setBaseline();
    labels.setBaseline();
    descriptions.setBaseline();
    varUnits.setBaseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Small numbers make it likely that some of the four coincide; then one unit owns the entries
    // of several places in the pattern.
    std::array<std::int32_t, 4> units{};
    for (std::int32_t& unit : units) unit = input.ConsumeBool() ? input.ConsumeIntegralInRange(0, 9) : fuzzing::consumeNumber(input);
    // All four tables are laid out before the first question, so the questions can mix them in any
    // order.
    formats.layOut(input, units);
    labels.layOut(input, units);
    descriptions.layOut(input, units);
    varUnits.layOut(input, units);

    // Choosing the query takes at least one byte while any remain, so the loop ends for every
    // input. Values drawn after the last byte come out as the lowest of their range.
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0: formats.ask(input, units); break;
            case 1: labels.ask(input, units); break;
            case 2: descriptions.ask(input, units); break;
            case 3: varUnits.ask(input, units); break;
            case 4: {
                const StoredText& stored = input.PickValueInArray(storedTexts);
                // These queries take no unit or index, which leaves the stated length as the one
                // thing to vary.
                ResultBuffer buffer(fuzzing::consumeStatedLength(input, maxPathLength), maxPathLength);
                buffer.expectDelivered(stored.query(buffer.address(), buffer.statedLength()), stored.text.whole(),
                                       stored.name);
                break;
            }
            case 5: askIterationNumber(input); break;
            default: checkScalarQueries(); break;
        }
    }

    // Each table that layOut() changed needs its restore() here; a fifth table would have to be
    // added in both places and in the initialization.
    formats.restore();
    labels.restore();
    descriptions.restore();
    varUnits.restore();
    return 0;
}
