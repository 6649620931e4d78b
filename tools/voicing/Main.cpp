// aurelith-calibrate-programs: sets the designed factory programs' knobs by measurement.
//
//   aurelith-calibrate-programs [--presets DIR] [--jobs N] [--report] [--instants] [PROGRAM...]
//
// Reads the targets from DIR/VOICING.md and the knob values from DIR/programs.md (DIR defaults
// to resources/presets under the current folder). Without --report it calibrates every designed
// program (or those named) and writes the new knob values into programs.md; with --report it
// only measures them as the table holds them. Either way it prints the targets against the
// measured figures, and exits with 1 when a program misses its target. N programs are worked on
// at a time (default 3).

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/ProgramCalibrator.h"
#include "tools/voicing/ProgramClicks.h"
#include "tools/voicing/ProgramLoudness.h"
#include "tools/voicing/ProgramSettings.h"
#include "tools/voicing/ProgramTable.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace
{
    // Zero shows as "-": a zero target field means the program has no such target, and a measured
    // zero prints the same way.
    juce::String orDash (double value, int decimals) { return value != 0.0 ? juce::String (value, decimals) : juce::String ("-"); }

    // One program's work: its target, the knobs that calibration changes, the figures measured on
    // them, the loudness and click results, and the log of calibration steps.
    struct Job
    {
        ProgramTarget target;
        ProgramKnobs knobs;
        ProgramFigures figures;
        ProgramLoudness loudness;
        ProgramClicks clicks;
        juce::StringArray steps;
    };

    // Twenty-nine columns, which tableRow fills in the same order.
    const char* const tableHeader =
        "| program | T30 target s | T30 s | 4k/1k target | 4k/1k | ring dB | pre-delay ms | onset ms | echo ms | repeat dB | trail target | trail "
        "| hit target dB | hit dB | comb target dB | comb dB | click limit dB | click dB | mono loss dB | wet RMS dBFS | played RMS dBFS | peak dBFS "
        "| decay s | spread | hiDamp | pre ms | echo dB / fb % / bounce | pitch | wet dB / dry dB |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";

    /** A program's level and the category it belongs to. */
    struct Level
    {
        juce::String name, category;
        ProgramLoudness loudness;
    };

    // Returns the given levels followed by one level per job, each put in its table section as its
    // category.
    std::vector<Level> levelsOf (const std::vector<Job>& jobs, const ProgramTable& table, const std::vector<Level>& others)
    {
        auto levels = others;

        for (const auto& job : jobs)
            levels.push_back ({ job.target.name, table.getSection (job.target.name), job.loudness });

        return levels;
    }

    /** The median wet level of each category. */
    std::map<juce::String, double> categoryMedians (const std::vector<Level>& levels)
    {
        // The median of each program's median wet level, grouped by category. std::map keeps the
        // categories sorted, so the summary prints in that order.
        std::map<juce::String, std::vector<double>> byCategory;

        for (const auto& level : levels)
            byCategory[level.category].push_back (level.loudness.wet().median);

        std::map<juce::String, double> medians;

        for (const auto& [category, wet] : byCategory)
            medians[category] = FigureRange::of (wet).median;

        return medians;
    }

    /** Runs the work on every job, a few at a time. */
    void runEach (std::vector<Job>& jobs, int numThreads, const std::function<void (Job&)>& work)
    {
        // Each job is handed to the pool by reference, so the vector must not be resized while the
        // work runs. Each call touches only its own Job.
        juce::ThreadPool pool (numThreads);

        for (auto& job : jobs)
            pool.addJob ([&job, &work] { work (job); });

        // Polls every 100 ms until the pool holds no jobs, so work and jobs are still alive for as
        // long as any job runs.
        while (pool.getNumJobs() > 0)
            juce::Thread::sleep (100);
    }

    /** The figures at each measuring instant, one line each. */
    juce::StringArray instantLines (const Job& job)
    {
        juce::StringArray lines;
        const auto& at = ImpulseRenderer::instants();

        // This assumes the figures, mono-loss and wet-RMS lists have an entry for every instant.
        // Clicks are printed only when they were measured, since clickDb stays empty for programs
        // without pitch.
        for (size_t k = 0; k < at.size(); ++k)
        {
            const auto& f = job.figures.instants[k];
            auto line = job.target.name + " at " + juce::String (at[k], 1) + " s: T30 " + juce::String (f.t30.t60, 2) + ", ring "
                        + juce::String (f.ring.db, 1) + " @" + juce::String (juce::roundToInt (f.ring.hz)) + ", onset " + juce::String (f.onsetMs, 1);

            if (job.target.bandRatio > 0.0)
                line << ", 4k/1k " << juce::String (f.bandRatio, 2);

            if (job.target.echoMs > 0.0)
                line << ", repeat " << juce::String (f.repeatDb, 1) << ", trail " << juce::String (f.trail.repeats, 2) << ", hit " << juce::String (f.hitDb, 1);

            if (job.figures.combPeriodSeconds > 0.0)
                line << ", comb " << juce::String (f.combDb, 1);

            if (k < job.clicks.clickDb.size())
                line << ", clicks " << juce::String (job.clicks.clickDb[k], 1);

            line << ", mono loss " << juce::String (job.loudness.monoLossDb[k], 1) << ", wet " << juce::String (job.loudness.wetRmsDb[k], 1);
            lines.add (line);
        }

        return lines;
    }

    // The cells follow tableHeader's column order. " (?)" marks a trail whose fit was not valid at
    // every instant.
    juce::String tableRow (const Job& job)
    {
        const auto& target = job.target;
        const auto& figures = job.figures;
        const auto& knobs = job.knobs;
        const auto echoes = target.echoMs > 0.0;
        const auto combs = figures.combPeriodSeconds > 0.0;
        const auto clicks = ! job.clicks.clickDb.empty();

        juce::StringArray cells {
            target.name,
            juce::String (target.t30), figures.range (ProgramFigures::t30Of).describe (2),
            orDash (target.bandRatio, 2), target.bandRatio > 0.0 ? figures.range (ProgramFigures::bandRatioOf).describe (2) : juce::String ("-"),
            figures.range (ProgramFigures::ringOf).describe (1) + (target.metallic ? " (metallic)" : ""),
            juce::String (target.preDelayMs, 0), figures.range (ProgramFigures::onsetOf).describe (1),
            orDash (target.echoMs, 1),
            echoes ? figures.range (ProgramFigures::repeatOf).describe (1) : juce::String ("-"),
            orDash (target.trail, 1), echoes ? figures.range (ProgramFigures::trailOf).describe (1) + (figures.allTrailsValid() ? "" : " (?)") : juce::String ("-"),
            orDash (target.hitDb, 0), echoes ? figures.range (ProgramFigures::hitOf).describe (1) : juce::String ("-"),
            orDash (target.combDb, 0), combs ? figures.range (ProgramFigures::combOf).describe (1) + " @" + juce::String (figures.combPeriodSeconds * 1000.0, 1) + " ms" : juce::String ("-"),
            target.checksClicks ? juce::String (target.clickDb, 0) : juce::String ("-"), clicks ? job.clicks.clicks().describe (1) : juce::String ("-"),
            job.loudness.monoLoss().describe (1), job.loudness.wet().describe (1), job.loudness.played().describe (1),
            juce::String (job.loudness.peak().highest, 1),
            ProgramKnobs::format ("decay", knobs.get ("decay")), ProgramKnobs::format ("spread", knobs.get ("spread")),
            ProgramKnobs::format ("hiDamp", knobs.get ("hiDamp")), ProgramKnobs::format ("pre", knobs.get ("pre")),
            ProgramKnobs::format ("echoDb", knobs.get ("echoDb")) + " / " + ProgramKnobs::format ("fb", knobs.get ("fb")) + " / "
                + ProgramKnobs::format ("bounce", knobs.get ("bounce")),
            ProgramKnobs::format ("pitch", knobs.get ("pitch")),
            ProgramKnobs::format ("wetDb", knobs.get ("wetDb")) + " / " + ProgramKnobs::format ("dryDb", knobs.get ("dryDb")),
        };
        return "| " + cells.joinIntoString (" | ") + " |";
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Default folder is resources/presets under the working directory; --presets is also resolved
    // against the working directory.
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("resources/presets");
    auto reportOnly = false;
    auto printInstants = false;
    auto numThreads = 3;
    juce::StringArray only;

    // A value for --jobs that does not parse gives 0, which is raised to one thread. An option
    // given last without its value falls through to the usage message and exit code 2.
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--report")
            reportOnly = true;
        else if (args[i] == "--instants")
            printInstants = true;
        else if (args[i] == "--jobs" && i + 1 < args.size())
            numThreads = std::max (1, args[++i].getIntValue());
        else if (args[i] == "--presets" && i + 1 < args.size())
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (args[i].startsWith ("--"))
        {
            std::cerr << "usage: aurelith-calibrate-programs [--presets DIR] [--jobs N] [--report] [--instants] [PROGRAM...]\n";
            return 2;
        }
        else
            only.add (args[i]);
    }

    juce::String error;
    // Each check below runs only while no earlier one has failed, so the first error found is the
    // one reported.
    const auto targets = VoicingTargets::load (folder.getChildFile ("VOICING.md"), error);
    const auto tableFile = folder.getChildFile ("programs.md");
    ProgramTable table;

    if (error.isEmpty())
        error = table.load (tableFile);

    // Every target must name a program the table holds that is not raw, since only designed
    // programs carry knobs to calibrate.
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

    // Each program by itself, a few at a time; the results are printed in the table's order.
    std::vector<Job> jobs;

    // Jobs keep the targets' order. Programs named on the command line limit the set, and they
    // were already checked to have targets.
    for (const auto& target : targets)
        if (only.isEmpty() || only.contains (target.name))
            jobs.push_back ({ target, ProgramKnobs (table, target.name), {}, {}, {}, {} });

    // The knobs are copied into the SetUp, so each render applies its own copy. Clicks are
    // measured only when the program's pitch is not zero; an empty ProgramClicks shows "-" and
    // adds no click faults.
    auto measureMix = [] (Job& job)
    {
        const auto knobs = job.knobs;
        const ImpulseRenderer::SetUp apply = [knobs] (AurelithAudioProcessor& p) { knobs.applyTo (p); };
        job.loudness = ProgramLoudness::measure (apply);
        job.clicks = ProgramSettings::of (apply).pitch != 0.0 ? ProgramClicks::measure (apply) : ProgramClicks {};
    };

    // With --report the knobs are measured as the table holds them. Otherwise the calibrator
    // searches for knobs and the figures it leaves are the ones kept.
    runEach (jobs, numThreads, [reportOnly, &measureMix] (Job& job)
    {
        if (reportOnly)
        {
            const auto knobs = job.knobs;
            job.figures = ProgramFigures::measure ([knobs] (AurelithAudioProcessor& p) { knobs.applyTo (p); }, job.target);
        }
        else
        {
            ProgramCalibrator calibrator (job.target, job.knobs);
            job.steps = calibrator.run();
            job.knobs = calibrator.getKnobs();
            job.figures = calibrator.getFigures();
        }

        measureMix (job);
    });

    // The other programs stand in their categories' levels: the given ones measured as the bank
    // stores them, the designed ones not worked on as the table holds them.
    std::vector<Level> otherLevels;
    {
        // A processor is used only to list the bank's programs. Raw programs are measured by
        // selecting them, and designed programs left out of this run are measured from their table
        // knobs. The jobs themselves join later through levelsOf.
        AurelithAudioProcessor bank;

        for (int index = 0; index < bank.getNumPrograms(); ++index)
        {
            const auto name = bank.getProgramName (index);

            if (table.isRaw (name))
                otherLevels.push_back ({ name, table.getSection (name),
                                         ProgramLoudness::measure ([index] (AurelithAudioProcessor& p) { p.setCurrentProgram (index); }) });
            else if (std::none_of (jobs.begin(), jobs.end(), [&name] (const Job& job) { return job.target.name == name; }))
                otherLevels.push_back ({ name, table.getSection (name),
                                         ProgramLoudness::measure ([knobs = ProgramKnobs (table, name)] (AurelithAudioProcessor& p) { knobs.applyTo (p); }) });
        }
    }

    // A program whose wet stands far from its category's level moves toward it: a user stepping
    // through the programs on a send hears no jump. Where the echo's level against the hit is a
    // target, the dry moves with the wet.
    if (! reportOnly)
    {
        // The medians include the jobs' own levels before any move, so every job's category is
        // present and medians.at cannot miss.
        const auto medians = categoryMedians (levelsOf (jobs, table, otherLevels));
        std::vector<Job*> moved;

        for (auto& job : jobs)
        {
            const auto offset = job.loudness.wet().median - medians.at (table.getSection (job.target.name));

            if (std::abs (offset) <= ProgramCalibrator::wetLevelAimDb)
                continue;

            // The wet level moves just far enough to land on the edge of the aim. With aim A and
            // an offset of +5 dB it moves by A − 5, ending A above the median; with −5 dB it moves
            // by 5 − A.
            const auto wanted = offset > 0.0 ? ProgramCalibrator::wetLevelAimDb - offset : -ProgramCalibrator::wetLevelAimDb - offset;

            // The move is rounded away from zero to whole dB: −2.3 becomes −3. shiftWetLevel
            // returns the shift it made, and zero means nothing changed, so the job is neither
            // logged nor measured again.
            if (const auto shift = ProgramCalibrator::shiftWetLevel (job.knobs, job.target, std::ceil (std::abs (wanted)) * (wanted < 0.0 ? -1.0 : 1.0));
                shift != 0.0)
            {
                job.steps.add ("wet " + juce::String (offset, 1) + " dB off its category's level: moved " + juce::String (shift, 0) + " dB");
                moved.push_back (&job);
            }
        }

        // The moved jobs are copied into a vector of their own to be measured again. The pointers
        // into jobs stay valid because jobs is not resized, so the copies are written back by
        // index.
        std::vector<Job> again;

        for (auto* job : moved)
            again.push_back (*job);

        runEach (again, numThreads, [&measureMix] (Job& job)
        {
            const auto knobs = job.knobs;
            // Only the figures are measured again, with no new calibration, because only the wet
            // level (and the dry, where the echo's level against the hit is a target) changed.
            job.figures = ProgramFigures::measure ([knobs] (AurelithAudioProcessor& p) { knobs.applyTo (p); }, job.target);
            measureMix (job);
        });

        for (size_t i = 0; i < moved.size(); ++i)
            *moved[i] = again[i];
    }

    // The tables go to stdout, while the steps, instant lines and faults go to stderr.
    std::cout << tableHeader;
    auto missed = 0;

    for (const auto& job : jobs)
    {
        if (! reportOnly)
        {
            // Knobs are written into the in-memory table here. The file is saved only after every
            // program and category has been printed.
            job.knobs.storeIn (table, job.target.name);
            std::cerr << job.target.name << ":\n  " << job.steps.joinIntoString ("\n  ") << "\n";
        }

        std::cout << tableRow (job) << "\n";

        if (printInstants)
            std::cerr << instantLines (job).joinIntoString ("\n") << "\n";

        // A program misses when its figures, loudness or clicks report any fault.
        auto faults = job.figures.describeFaults (job.target);
        faults.addArray (job.loudness.describeFaults());
        faults.addArray (job.clicks.describeFaults (job.target));

        if (! faults.isEmpty())
        {
            std::cerr << job.target.name << " misses its target: " << faults.joinIntoString ("; ") << "\n";
            ++missed;
        }
    }

    // The wet level of each program against its category's median.
    std::cout << "\n| category | programs | median wet RMS dBFS | wet RMS spread dB | outside +-" << VoicingTargets::wetLevelToleranceDb
              << " dB of the median | played RMS dBFS (min .. max) | highest peak dBFS |\n"
              << "|---|---|---|---|---|---|---|\n";

    const auto levels = levelsOf (jobs, table, otherLevels);
    const auto medians = categoryMedians (levels);

    for (const auto& [category, median] : medians)
    {
        std::vector<double> wet, played, peaks;
        juce::StringArray outside;

        for (const auto& level : levels)
        {
            if (level.category != category)
                continue;

            wet.push_back (level.loudness.wet().median);
            played.push_back (level.loudness.played().median);
            peaks.push_back (level.loudness.peak().highest);

            // Programs outside the tolerance are listed, but only designed ones count as misses; a
            // raw program is never changed by this tool. The tolerance here is
            // VoicingTargets::wetLevelToleranceDb, not the aim used for moving.
            if (const auto offset = level.loudness.wet().median - median; std::abs (offset) > VoicingTargets::wetLevelToleranceDb)
            {
                outside.add (level.name + " " + juce::String (offset, 1));

                if (! table.isRaw (level.name))
                    ++missed;
            }
        }

        // The spread is the highest wet level minus the lowest in the category.
        const auto wetLevels = FigureRange::of (wet), playedLevels = FigureRange::of (played);
        std::cout << "| " << category << " | " << wet.size() << " | " << juce::String (median, 1) << " | "
                  << juce::String (wetLevels.highest - wetLevels.lowest, 1) << " | " << (outside.isEmpty() ? juce::String ("none") : outside.joinIntoString (", "))
                  << " | " << juce::String (playedLevels.lowest, 1) << " .. " << juce::String (playedLevels.highest, 1) << " | "
                  << juce::String (FigureRange::of (peaks).highest, 1) << " |\n";
    }

    // A failed save exits with 2 even when every target was met.
    if (! reportOnly && ! table.save (tableFile))
    {
        std::cerr << "aurelith-calibrate-programs: cannot write " << tableFile.getFullPathName() << "\n";
        return 2;
    }

    // Exit code 0 when nothing missed, 1 when any program or category level missed, and 2 for
    // usage, load or save errors.
    return missed == 0 ? 0 : 1;
}
