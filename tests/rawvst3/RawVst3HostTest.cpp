#include "RawVst3Host.h"

#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

namespace
{
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Two factory programs that set most parameters differently.
constexpr int savedProgram = 44;
constexpr int queuedProgram = 59;

std::string narrow (const Steinberg::Vst::String128 text)
{
    std::string result;

    for (auto* c = text; *c != 0; ++c)
        result += static_cast<char> (*c);

    return result;
}

/** The normalised value that a saved state stores for each parameter, by ID, read from the
    program XML inside it; a parameter that it lacks is left out. */
std::map<std::string, float> storedParameterValues (const std::vector<char>& state)
{
    const std::string bytes (state.begin(), state.end());
    const auto start = bytes.find ("<Aurelith_4 ");
    const auto element = bytes.substr (start == std::string::npos ? bytes.size() : start);
    std::map<std::string, float> values;

    for (const auto& row : parameterTable)
    {
        const auto name = std::string (" ") + row.id + "=\"";

        if (const auto at = element.find (name); at != std::string::npos)
            values[row.id] = static_cast<float> (std::strtod (element.c_str() + at + name.size(), nullptr));
    }

    return values;
}

struct RestoreCase
{
    const char* name;
    bool bypassed;
};

void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RawVst3HostTest : public ::testing::TestWithParam<RestoreCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.isOpen()) << host.error();

        const auto infos = host.parameters();
        ASSERT_GT (infos.size(), parameterTable.size());

        // The plug-in's own parameters come first, in their host order.
        for (size_t i = 0; i < parameterTable.size(); ++i)
        {
            ASSERT_EQ (narrow (infos[i].title), parameterTable[i].name);
            parameterIds.push_back (infos[i].id);
        }

        for (const auto& info : infos)
        {
            if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
                programParameter = info;
            else if ((info.flags & ParameterInfo::kIsBypass) != 0)
                bypassParameter = info;
        }

        ASSERT_GT (programParameter.stepCount, 0) << "no program-change parameter";
        ASSERT_NE (bypassParameter.flags, 0) << "no bypass parameter";
    }

    /** Chooses a program the way a host's program control does: through the edit controller. */
    void selectProgram (int program)
    {
        host.setParamNormalized (programParameter.id, program / static_cast<double> (programParameter.stepCount));
    }

    /** The reported values of the plug-in's own parameters, by ID; those not reported are left out. */
    std::map<std::string, float> ownValues (const RawVst3Host::ParameterValues& reported) const
    {
        std::map<std::string, float> values;

        for (size_t i = 0; i < parameterIds.size(); ++i)
            if (const auto found = reported.find (parameterIds[i]); found != reported.end())
                values[parameterTable[i].id] = static_cast<float> (found->second);

        return values;
    }

    RawVst3Host host { AURELITH_VST3_PATH, sampleRate, blockSize };
    std::vector<ParamID> parameterIds;
    ParameterInfo programParameter {};
    ParameterInfo bypassParameter {};
};
} // namespace

// A host that chose a program and then loads a project hears, at the next block, the values the
// program change queued unless the restored ones are reported after them; a host that applies
// what the plug-in reports would then end on the program instead of the project.
TEST_P (RawVst3HostTest, TheBlockAfterARestoreReportsTheRestoredValuesOverAQueuedProgramChange)
{
    RawVst3Host::ParameterValues bypass;

    if (GetParam().bypassed)
        bypass[bypassParameter.id] = 1.0;

    selectProgram (queuedProgram);
    const auto queuedValues = ownValues (host.process (bypass));

    selectProgram (savedProgram);
    host.process();
    const auto state = host.saveState();
    const auto restoredValues = storedParameterValues (state);

    ASSERT_EQ (restoredValues.size(), parameterTable.size()) << "the state stores every parameter";
    ASSERT_EQ (queuedValues.size(), parameterTable.size()) << "a program change reports every parameter";
    ASSERT_GT (std::count_if (restoredValues.begin(), restoredValues.end(),
                              [&] (const auto& entry) { return queuedValues.at (entry.first) != entry.second; }),
               static_cast<long> (restoredValues.size() / 2))
        << "programs " << savedProgram << " and " << queuedProgram << " differ too little to show anything";

    selectProgram (queuedProgram);
    host.restoreState (state);
    const auto reported = ownValues (host.process());

    for (const auto& [id, value] : restoredValues)
    {
        ASSERT_EQ (reported.count (id), 1u) << id << " was not reported";
        EXPECT_EQ (reported.at (id), value) << id << " reported as " << reported.at (id)
                                            << ", the queued program change gave " << queuedValues.at (id);
    }

    EXPECT_TRUE (ownValues (host.process()).empty()) << "the restored values are reported once, not every block";
}

INSTANTIATE_TEST_SUITE_P (HostBypass, RawVst3HostTest,
                          ::testing::Values (RestoreCase { "Processing", false }, RestoreCase { "Bypassed", true }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
