/*
 * Renders a program at every measuring instant and fills one InstantFigures per instant. The
 * reverb alone is rendered first, with the echo gain at 0; T30, ring, onset and the 4k/1k ratio
 * come from that render. Only when the target asks for echoes, or the program has an echo of 50 ms
 * or less, is the whole program rendered as well. The echo figures come from comparing it with a
 * render that has the feedback at 0, and the comb figure from it plus the dry impulse. range folds
 * any one figure over the instants, and describeFaults checks those ranges against the target's
 * tolerances.
 */
#include "tools/voicing/ProgramFigures.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/MixMeasures.h"
#include "tools/voicing/ProgramSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Changes = std::vector<std::pair<const char*, float>>;

    /** The program with some parameters changed (normalised values). */
    ImpulseRenderer::SetUp changed (const ImpulseRenderer::SetUp& applyProgram, Changes changes)
    {
        // Applies the program first, so the listed changes override its values. An id the
        // processor does not know is skipped silently.
        return [applyProgram, changes] (AurelithAudioProcessor& processor)
        {
            applyProgram (processor);

            for (const auto& [id, normalised] : changes)
                if (auto* parameter = processor.parameters.getParameter (id))
                    parameter->setValueNotifyingHost (normalised);
        };
    }

    juce::String percent (double relative) { return juce::String (relative * 100.0, 0) + " %"; }
}

ProgramFigures ProgramFigures::measure (const ImpulseRenderer::SetUp& applyProgram, const ProgramTarget& target, double reverbSeconds)
{
    const auto settings = ProgramSettings::of (applyProgram);
    const auto numInstants = ImpulseRenderer::instants().size();
    ProgramFigures figures;
    figures.instants.resize (numInstants);
    figures.inputDelayMs = settings.inputDelayMs;

    // The reverb alone. An earlier impulse's tail has fallen some 90 dB when the next arrives.
    const auto reverbWindow = reverbSeconds > 0.0 ? reverbSeconds : VoicingTargets::renderSeconds (target);
    // A positive reverbSeconds overrides the target's render length. The impulses stand 1.25
    // windows apart.
    const auto reverb = ImpulseRenderer::renderAtInstants (changed (applyProgram, { { "parEchoGain", 0.0f } }), reverbWindow, 1.25 * reverbWindow);
    auto latestOnset = 0.0;

    for (size_t k = 0; k < numInstants; ++k)
    {
        auto& f = figures.instants[k];
        f.t30 = ImpulseMeasures::t30 (reverb[k]);
        f.ring = ImpulseMeasures::ringFigure (reverb[k]);
        f.onsetMs = ImpulseMeasures::firstArrival (reverb[k]) * 1000.0;
        // Kept in seconds: the latest onset over all instants, which sizes the echo window below.
        latestOnset = std::max (latestOnset, f.onsetMs * 0.001);

        if (target.bandRatio > 0.0)
        {
            const auto high = ImpulseMeasures::octaveBandT30 (reverb[k], 4000.0);
            const auto mid = ImpulseMeasures::octaveBandT30 (reverb[k], 1000.0);
            // The 4 kHz T60 over the 1 kHz T60. For example, 1.2 s over 2.0 s gives 0.6. It is 0
            // when either band's fit failed.
            f.bandRatio = high.valid && mid.valid ? high.t60 / mid.t60 : 0.0;
        }
    }

    const auto echoes = target.echoMs > 0.0;
    // A comb is measured only for an echo that is audible and at most 50 ms long. Example: 10 ms
    // gives a window of max(0.5, 0.4) = 0.5 s.
    const auto combs = settings.echoGain > 0.0 && settings.echoDelaySeconds > 0.0 && settings.echoDelaySeconds <= 0.05;

    if (! echoes && ! combs)
        return figures;

    // The program as it is: long enough for the reverb to build up (about half a second from its
    // onset at the most) and repeat, for three delays of repeats, and for a comb's spectrum. The
    // impulses stand far enough apart for an earlier train of repeats to fade 60 dB (two trails)
    // and its reverb some 40 dB, which both renders carry alike and so leave out of the repeats.
    const auto delay = echoes ? target.echoMs * 0.001 : settings.echoDelaySeconds;
    auto window = combs ? std::max (0.5, 40.0 * delay) : 0.0;

    if (echoes)
        window = std::max ({ window, latestOnset + 0.6 + delay, latestOnset + 0.3 + 3.0 * delay });

    // Example: window 1.22 s, reverb window 5 s, delay 0.3 s, trail 4. This gives max(1.22, 3.0,
    // 2.4) = 3.0 s between impulses.
    const auto spacing = std::max ({ window, 0.6 * reverbWindow, 2.0 * delay * std::max (1.0, target.trail) });
    const auto program = ImpulseRenderer::renderAtInstants (applyProgram, window, spacing);

    if (echoes)
    {
        // Same window and spacing as the program, so each pair differs only in the repeats.
        // Subtracting one from the other leaves the repeats alone.
        const auto withoutRepeats = ImpulseRenderer::renderAtInstants (changed (applyProgram, { { "parEchoFeedback", 0.0f } }), window, spacing);

        // The trail needs both sides apart: the mono fold comes after the echo.
        std::vector<StereoImpulse> apart, apartWithoutRepeats;

        // Two more renders with Mono off, needed only when the program folds to mono. Otherwise
        // the trail uses the renders already made.
        if (settings.mono)
        {
            apart = ImpulseRenderer::renderAtInstants (changed (applyProgram, { { "parMono", 0.0f } }), window, spacing);
            apartWithoutRepeats = ImpulseRenderer::renderAtInstants (changed (applyProgram, { { "parMono", 0.0f }, { "parEchoFeedback", 0.0f } }),
                                                                    window, spacing);
        }

        // Made once and shared by every instant.
        const auto hit = MixMeasures::musicalHit (ImpulseRenderer::sampleRate);

        for (size_t k = 0; k < numInstants; ++k)
        {
            auto& f = figures.instants[k];
            f.repeatDb = ImpulseMeasures::repeatOverReverb (program[k], withoutRepeats[k], delay);
            f.hitDb = MixMeasures::echoOverHitDb (program[k], withoutRepeats[k], settings.dryGain, delay, hit);
            f.trail = settings.mono ? ImpulseMeasures::echoTrail (apart[k], apartWithoutRepeats[k], delay)
                                    : ImpulseMeasures::echoTrail (program[k], withoutRepeats[k], delay);
        }
    }

    if (combs)
    {
        figures.combPeriodSeconds = settings.echoDelaySeconds;

        for (size_t k = 0; k < numInstants; ++k)
        {
            auto played = program[k];
            // The dry impulse is added at frame 0 at dryGain. The comb is then measured on what is
            // played, dry plus wet, not on the wet alone.
            played.left[0] += static_cast<float> (settings.dryGain);
            played.right[0] += static_cast<float> (settings.dryGain);
            figures.instants[k].combDb = MixMeasures::combDepthDb (played, settings.echoDelaySeconds);
        }
    }

    return figures;
}

// The accessor is applied to each instant in order, and the values are summarised as lowest,
// median and highest.
FigureRange ProgramFigures::range (double (*figure) (const InstantFigures&)) const
{
    std::vector<double> values;

    for (const auto& f : instants)
        values.push_back (figure (f));

    return FigureRange::of (values);
}

bool ProgramFigures::allT30Valid() const
{
    // Also true when there are no instants.
    return std::all_of (instants.begin(), instants.end(), [] (const auto& f) { return f.t30.valid; });
}

bool ProgramFigures::allTrailsValid() const
{
    return std::all_of (instants.begin(), instants.end(), [] (const auto& f) { return f.trail.valid; });
}

juce::StringArray ProgramFigures::describeFaults (const ProgramTarget& target) const
{
    juce::StringArray faults;
    auto check = [&faults] (bool met, const juce::String& what, const FigureRange& measured, int decimals, const juce::String& wanted)
    {
        if (! met)
            faults.add (what + " " + measured.describe (decimals) + ", " + wanted);
    };

    // The median within medianBand of the target and every instant within instantBand of it, in
    // the figure's units or, relative, as a share of the target.
    auto around = [&check] (const juce::String& what, const FigureRange& measured, int decimals, double wanted, double medianBand,
                            double instantBand, bool relative, bool valid)
    {
        // Relative bands scale with the target. A band of 0.05 around a T30 of 2 s allows +-0.1 s.
        const auto scale = relative ? wanted : 1.0;
        // An invalid figure fails whatever the numbers say. A valid one must keep its median
        // within the median band, and its lowest and highest within the instant band.
        const auto met = valid && std::abs (measured.median - wanted) <= medianBand * scale && measured.lowest >= wanted - instantBand * scale
                         && measured.highest <= wanted + instantBand * scale;
        auto band = [relative] (double b) { return relative ? percent (b) : juce::String (b); };
        check (met, what + (valid ? "" : " (not found at every instant)"), measured, decimals,
               "target " + juce::String (wanted) + ", median +-" + band (medianBand) + ", every instant +-" + band (instantBand));
    };

    around ("T30 s", range (t30Of), 3, target.t30, VoicingTargets::t30Tolerance, target.t30InstantTolerance(), true, allT30Valid());

    if (target.bandRatio > 0.0)
        around ("4k/1k", range (bandRatioOf), 2, target.bandRatio, VoicingTargets::bandRatioTolerance, VoicingTargets::bandRatioInstantTolerance,
                false, true);

    if (! target.metallic)
    {
        const auto ring = range (ringOf);
        // Metallic programs are meant to ring, so only the others are held to the ring limits.
        check (ring.median < VoicingTargets::ringLimitDb && ring.highest < VoicingTargets::ringInstantLimitDb, "ring dB", ring, 1,
               "limit " + juce::String (VoicingTargets::ringLimitDb) + " dB, every instant " + juce::String (VoicingTargets::ringInstantLimitDb));
    }

    // The reverb starts at its pre-delay; where the network alone starts later (the Input Delay
    // at 0), no later than that.
    const auto onset = range (onsetOf);
    const auto onsetTolerance = VoicingTargets::onsetTolerance (target.preDelayMs);
    // The onset may never be early. It may be late only when the Input Delay is 0. Example with a
    // 20 ms pre-delay and a 2 ms tolerance: 18 to 22 ms passes with an Input Delay set, and
    // anything from 18 ms up passes without one.
    check (onset.median >= target.preDelayMs - onsetTolerance && (inputDelayMs <= 0.0 || onset.median <= target.preDelayMs + onsetTolerance),
           "onset ms", onset, 1,
           "pre-delay " + juce::String (target.preDelayMs) + " ms +-" + juce::String (onsetTolerance, 1) + " (later only with the Input Delay at 0)");

    if (target.echoMs > 0.0)
    {
        const auto repeat = range (repeatOf);
        // Only the weakest instant counts: every instant needs the repeat to stand clear.
        check (repeat.lowest >= VoicingTargets::repeatMinimumDb, "repeat over the reverb dB", repeat, 1,
               "needs " + juce::String (VoicingTargets::repeatMinimumDb) + " dB at every instant");

        around ("trail repeats", range (trailOf), 1, target.trail, VoicingTargets::trailTolerance, VoicingTargets::trailInstantTolerance,
                true, allTrailsValid());
        around ("repeat against the hit dB", range (hitOf), 1, target.hitDb, VoicingTargets::hitToleranceDb,
                VoicingTargets::hitInstantToleranceDb, false, true);
    }

    if (target.combDb > 0.0)
    {
        const auto comb = range (combOf);
        // combPeriodSeconds stays 0 unless measure took the comb branch. A comb target on a
        // program whose echo is longer than 50 ms therefore always fails.
        check (combPeriodSeconds > 0.0 && comb.median >= target.combDb && comb.lowest >= target.combDb - VoicingTargets::combInstantSlackDb,
               "comb dB", comb, 1, "needs " + juce::String (target.combDb) + " dB at an echo of 50 ms or less");
    }

    return faults;
}
