// aurelith-calibrate-programs: sets the designed factory programs' knobs by measurement.
//
//   aurelith-calibrate-programs [--presets DIR] [--jobs N] [--report] [PROGRAM...]
//
// Reads the targets from DIR/VOICING.md and the knob values from DIR/programs.md (DIR defaults
// to resources/presets under the current folder). Without --report it calibrates every designed
// program (or those named) and writes the new knob values into programs.md; with --report it
// only measures them as the table holds them. Either way it prints the targets against the
// measured figures, and exits with 1 when a program misses its target. N programs are worked on
// at a time (default 3).

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/ProgramCalibrator.h"
#include "tools/voicing/ProgramLoudness.h"
#include "tools/voicing/ProgramTable.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace
{
    juce::String orDash (double value, int decimals) { return value > 0.0 ? juce::String (value, decimals) : juce::String ("-"); }

    juce::String tableRow (const ProgramTarget& target, const ProgramKnobs& knobs, const ProgramFigures& figures, const ProgramLoudness& loudness)
    {
        juce::StringArray cells {
            target.name,
            juce::String (target.t30), juce::String (figures.t30.t60, 2),
            orDash (target.bandRatio, 2), target.bandRatio > 0.0 ? juce::String (figures.bandRatio, 2) : juce::String ("-"),
            juce::String (figures.ring.db, 1) + " @" + juce::String (juce::roundToInt (figures.ring.hz)) + (target.metallic ? " (metallic)" : ""),
            juce::String (target.preDelayMs, 0), juce::String (figures.firstArrivalMs, 1),
            orDash (target.echoMs, 1), target.echoMs > 0.0 && figures.trail.valid ? juce::String (figures.trail.delaySeconds * 1000.0, 1) : juce::String ("-"),
            target.echoMs > 0.0 ? juce::String (figures.repeatDb, 1) : juce::String ("-"),
            orDash (target.trail, 1), target.trail > 0.0 ? juce::String (figures.trail.repeats, 1) + (figures.trail.valid ? "" : " (?)") : juce::String ("-"),
            ProgramKnobs::format ("decay", knobs.get ("decay")), ProgramKnobs::format ("spread", knobs.get ("spread")),
            ProgramKnobs::format ("hiDamp", knobs.get ("hiDamp")),
            target.echoMs > 0.0 ? ProgramKnobs::format ("echoDb", knobs.get ("echoDb")) + " / " + ProgramKnobs::format ("fb", knobs.get ("fb")) : juce::String ("-"),
            juce::String (loudness.wetRmsDb, 1), juce::String (loudness.playedRmsDb, 1), juce::String (loudness.peakDb, 1),
        };
        return "| " + cells.joinIntoString (" | ") + " |";
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("resources/presets");
    auto reportOnly = false;
    auto numThreads = 3;
    juce::StringArray only;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--report")
            reportOnly = true;
        else if (args[i] == "--jobs" && i + 1 < args.size())
            numThreads = std::max (1, args[++i].getIntValue());
        else if (args[i] == "--presets" && i + 1 < args.size())
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (args[i].startsWith ("--"))
        {
            std::cerr << "usage: aurelith-calibrate-programs [--presets DIR] [--jobs N] [--report] [PROGRAM...]\n";
            return 2;
        }
        else
            only.add (args[i]);
    }

    juce::String error;
    const auto targets = VoicingTargets::load (folder.getChildFile ("VOICING.md"), error);
    const auto tableFile = folder.getChildFile ("programs.md");
    ProgramTable table;

    if (error.isEmpty())
        error = table.load (tableFile);

    for (const auto& target : targets)
        if (error.isEmpty() && (! table.hasProgram (target.name) || table.isRaw (target.name)))
            error = "the target " + target.name.quoted() + " names no designed program of " + tableFile.getFullPathName();

    for (const auto& name : only)
        if (error.isEmpty() && std::none_of (targets.begin(), targets.end(), [&name] (const auto& t) { return t.name == name; }))
            error = "no target for " + name.quoted();

    if (error.isNotEmpty())
    {
        std::cerr << "aurelith-calibrate-programs: " << error << "\n";
        return 2;
    }

    // The processor's parameter tree runs a timer, which needs the message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    std::cout << "| program | T30 target s | T30 s | 4k/1k target | 4k/1k | ring dB | pre-delay ms | first arrival ms | echo ms target | echo ms | repeat dB | trail target | trail | decay s | spread | hiDamp | echo dB / fb % | wet RMS dBFS | played RMS dBFS | peak dBFS |\n"
              << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";

    // Each program by itself, a few at a time; the results are printed in the table's order.
    struct Job
    {
        ProgramTarget target;
        ProgramKnobs knobs;
        ProgramFigures figures;
        ProgramLoudness loudness;
        juce::StringArray steps;
    };

    std::vector<Job> jobs;

    for (const auto& target : targets)
        if (only.isEmpty() || only.contains (target.name))
            jobs.push_back ({ target, ProgramKnobs (table, target.name), {}, {}, {} });

    {
        juce::ThreadPool pool (numThreads);

        for (auto& job : jobs)
        {
            pool.addJob ([&job, reportOnly]
            {
                if (reportOnly)
                {
                    const auto knobs = job.knobs;
                    job.figures = ProgramFigures::measure ([&knobs] (AurelithAudioProcessor& p) { knobs.applyTo (p); }, job.target);
                }
                else
                {
                    ProgramCalibrator calibrator (job.target, job.knobs);
                    job.steps = calibrator.run();
                    job.knobs = calibrator.getKnobs();
                    job.figures = calibrator.getFigures();
                }

                const auto knobs = job.knobs;
                job.loudness = ProgramLoudness::measure ([&knobs] (AurelithAudioProcessor& p) { knobs.applyTo (p); });
            });
        }

        while (pool.getNumJobs() > 0)
            juce::Thread::sleep (100);
    }

    auto missed = 0;

    for (const auto& job : jobs)
    {
        if (! reportOnly)
        {
            job.knobs.storeIn (table, job.target.name);
            std::cerr << job.target.name << ":\n  " << job.steps.joinIntoString ("\n  ") << "\n";
        }

        std::cout << tableRow (job.target, job.knobs, job.figures, job.loudness) << "\n";

        if (const auto faults = job.figures.describeFaults (job.target); ! faults.isEmpty())
        {
            std::cerr << job.target.name << " misses its target: " << faults.joinIntoString ("; ") << "\n";
            ++missed;
        }
    }

    // The level spread of each category, with the given programs, which are measured as the bank
    // stores them.
    std::map<juce::String, std::vector<ProgramLoudness>> byCategory;

    for (const auto& job : jobs)
        byCategory[table.getSection (job.target.name)].push_back (job.loudness);

    {
        AurelithAudioProcessor bank;

        for (int index = 0; index < bank.getNumPrograms(); ++index)
        {
            const auto name = bank.getProgramName (index);

            if (table.isRaw (name) && (only.isEmpty() || only.contains (name)))
                byCategory[table.getSection (name)].push_back (ProgramLoudness::measure ([index] (AurelithAudioProcessor& p) { p.setCurrentProgram (index); }));
        }
    }

    std::cout << "\n| category | programs | wet RMS spread dB (min .. max dBFS) | played RMS spread dB (min .. max dBFS) | highest peak dBFS |\n"
              << "|---|---|---|---|---|\n";

    for (const auto& [category, levels] : byCategory)
    {
        auto range = [&levels] (double ProgramLoudness::* member)
        {
            auto [low, high] = std::minmax_element (levels.begin(), levels.end(), [member] (const auto& a, const auto& b) { return a.*member < b.*member; });
            return juce::String ((*high).*member - (*low).*member, 1) + " (" + juce::String ((*low).*member, 1) + " .. " + juce::String ((*high).*member, 1) + ")";
        };

        const auto loudest = std::max_element (levels.begin(), levels.end(), [] (const auto& a, const auto& b) { return a.peakDb < b.peakDb; });
        std::cout << "| " << category << " | " << levels.size() << " | " << range (&ProgramLoudness::wetRmsDb) << " | "
                  << range (&ProgramLoudness::playedRmsDb) << " | " << juce::String (loudest->peakDb, 1) << " |\n";
    }

    if (! reportOnly && ! table.save (tableFile))
    {
        std::cerr << "aurelith-calibrate-programs: cannot write " << tableFile.getFullPathName() << "\n";
        return 2;
    }

    return missed == 0 ? 0 : 1;
}
