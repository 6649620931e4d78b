#include "tools/voicing/ProgramCalibrator.h"

#include "processor/AurelithAudioProcessor.h"

#include <algorithm>
#include <cmath>

ProgramCalibrator::ProgramCalibrator (const ProgramTarget& targetToMeet, const ProgramKnobs& startingKnobs)
    : target (targetToMeet), knobs (startingKnobs)
{
}

void ProgramCalibrator::note (const juce::String& text)
{
    log.add (text);
}

ProgramFigures ProgramCalibrator::measure()
{
    const auto settings = knobs;
    auto longEnough = [this]
    {
        return figures.t30.valid && (target.bandRatio <= 0.0 || figures.bandRatio > 0.0);
    };

    // While the search wanders, a setting may ring far longer than the target: render for what
    // the last setting measured, and longer again when the decay did not fit.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        auto longest = target;
        longest.t30 = std::max (target.t30, expectedT30);
        figures = ProgramFigures::measure ([&settings] (AurelithAudioProcessor& p) { settings.applyTo (p); }, target,
                                           VoicingTargets::renderSeconds (longest));

        if (longEnough())
        {
            expectedT30 = figures.t30.t60;
            break;
        }

        expectedT30 = std::min (200.0, 2.0 * longest.t30);
    }

    return figures;
}

juce::StringArray ProgramCalibrator::run()
{
    log.clear();
    knobs.set ("pre", target.preDelayMs);

    if (knobs.get ("spread") > maximumSpread)
    {
        note ("spread " + juce::String (knobs.get ("spread"), 2) + " lowered off the 1.00 edge");
        knobs.set ("spread", maximumSpread);
    }

    // Spread moves everything else, so each raise starts the other searches again. A metallic
    // colour is kept where the target asks for it: its Spread stays.
    for (int round = 0; round < 20; ++round)
    {
        const auto decayMet = solveDecay();

        if (! decayMet && knobs.get ("decay") <= 0.1 && ! target.metallic && raiseSpread ("T30 too long at the shortest Decay"))
            continue;

        if (target.bandRatio > 0.0)
            solveHighDamping();

        if (target.echoMs > 0.0)
            solveEcho();

        if (! target.metallic && figures.ring.db >= ringAimDb
            && raiseSpread ("rings " + juce::String (figures.ring.db, 1) + " dB at " + juce::String (juce::roundToInt (figures.ring.hz)) + " Hz"))
            continue;

        break;
    }

    // Measured last as the voicing test measures it.
    figures = ProgramFigures::measure ([settings = knobs] (AurelithAudioProcessor& p) { settings.applyTo (p); }, target);
    return log;
}

bool ProgramCalibrator::raiseSpread (const juce::String& reason)
{
    if (knobs.get ("spread") >= maximumSpread)
        return false;

    const auto spread = std::min (maximumSpread, knobs.get ("spread") + 0.05);
    note (reason + ": spread up to " + juce::String (spread, 2));
    knobs.set ("spread", spread);
    return true;
}

bool ProgramCalibrator::solveDecay (bool quiet)
{
    // T30 grows with Decay; search in the log of both, by secant steps inside a bracket.
    constexpr double lowest = 0.1, highest = 120.0;
    auto logError = [this] (double decay)
    {
        knobs.set ("decay", decay);
        measure();
        return figures.t30.valid ? std::log (figures.t30.t60 / target.t30) : 1.0; // no fit: far too long
    };

    auto decay = ProgramKnobs::rounded ("decay", juce::jlimit (lowest, highest, knobs.get ("decay")));
    auto error = logError (decay);
    double below = 0.0, above = 0.0, errorBelow = 0.0, errorAbove = 0.0; // the bracket; 0 until found

    for (int step = 0; step < 20 && std::abs (error) > std::log1p (t30Aim); ++step)
    {
        if (error < 0.0) { below = decay; errorBelow = error; }
        else             { above = decay; errorAbove = error; }

        double next;

        if (below > 0.0 && above > 0.0)
        {
            next = std::exp (std::log (below) - errorBelow * (std::log (above) - std::log (below)) / (errorAbove - errorBelow));

            // Stay well inside the bracket; halve it when the secant would not.
            const auto span = std::log (above / below);

            if (! (std::log (next / below) > 0.1 * span && std::log (above / next) > 0.1 * span))
                next = std::sqrt (below * above);
        }
        else
        {
            next = decay * std::exp (-error); // T30 is about proportional to Decay
        }

        next = ProgramKnobs::rounded ("decay", juce::jlimit (lowest, highest, next));

        if (next == decay)
            break;

        decay = next;
        error = logError (decay);
    }

    knobs.set ("decay", decay);
    measure();
    const auto met = figures.t30.valid && std::abs (figures.t30.t60 / target.t30 - 1.0) <= t30Aim * 2.0;

    if (! quiet)
        note ("decay " + ProgramKnobs::format ("decay", decay) + " s: T30 " + juce::String (figures.t30.t60, 3) + " s"
          + (met ? "" : " (target " + juce::String (target.t30) + " s)"));
    return met;
}

bool ProgramCalibrator::solveHighDamping()
{
    // The ratio falls as High Freq Cut rises, each setting with Decay found again for T30, until
    // the damping takes the mids as well and no Decay gives the T30 any more. So step up from no
    // damping to the first setting that reaches the ratio, then halve the last step.
    auto ratioAt = [this] (double damping)
    {
        knobs.set ("hiDamp", damping);
        return solveDecay (true) ? figures.bandRatio : -1.0;
    };

    auto low = 0.0, high = -1.0;
    auto lowRatio = ratioAt (low), highRatio = -1.0;

    for (auto step = 1; step <= 9 && lowRatio > target.bandRatio; ++step)
    {
        const auto damping = ProgramKnobs::rounded ("hiDamp", 0.1 * step);
        const auto ratio = ratioAt (damping);

        if (ratio < 0.0)
            break; // past what the network can take

        if (ratio <= target.bandRatio)
        {
            high = damping;
            highRatio = ratio;
            break;
        }

        low = damping;
        lowRatio = ratio;
    }

    while (high > 0.0 && high - low > 0.011)
    {
        const auto middle = ProgramKnobs::rounded ("hiDamp", 0.5 * (low + high));
        const auto ratio = ratioAt (middle);

        if (middle <= low || middle >= high || ratio < 0.0)
            break;

        if (ratio > target.bandRatio) { low = middle; lowRatio = ratio; }
        else                          { high = middle; highRatio = ratio; }
    }

    const auto best = high > 0.0 && std::abs (highRatio - target.bandRatio) < std::abs (lowRatio - target.bandRatio) ? high : low;
    ratioAt (best);
    solveDecay();
    note ("high damping " + ProgramKnobs::format ("hiDamp", best) + ": 4k/1k " + juce::String (figures.bandRatio, 2));
    return std::abs (figures.bandRatio - target.bandRatio) <= bandRatioAim;
}

bool ProgramCalibrator::solveEcho()
{
    // The feedback sets how long the repeats go on: the train loses the same share at every
    // repeat, and that share is proportional to the feedback. So the feedback comes from the
    // trail target, and the repeat is made to stand out by the echo level, which also takes the
    // reverb down (the echo stage subtracts part of its input). The design's values stay where
    // they already give the trail and the repeat.
    knobs.set ("fb", std::max (1.0, knobs.get ("fb")));
    knobs.set ("echoDb", std::max (-30.0, knobs.get ("echoDb")));
    measure();

    auto trailError = [this] { return figures.trail.valid ? figures.trail.repeats / target.trail - 1.0 : 1.0; };

    for (int step = 0; step < 6 && std::abs (trailError()) > trailAim && figures.trail.valid; ++step)
    {
        // repeats = 1 + 30 / fall, fall = -20 log10 (loop gain), loop gain proportional to feedback.
        const auto wantedFall = 30.0 / std::max (0.01, target.trail - 1.0);
        const auto scale = std::pow (10.0, (figures.trail.fallDb - wantedFall) / 20.0);
        const auto next = ProgramKnobs::rounded ("fb", juce::jlimit (1.0, 95.0, knobs.get ("fb") * scale));

        if (next == knobs.get ("fb"))
            break;

        knobs.set ("fb", next);
        measure();
    }

    while (figures.repeatDb < repeatAimDb && knobs.get ("echoDb") < 0.0)
    {
        knobs.set ("echoDb", std::min (0.0, knobs.get ("echoDb") + 1.0));
        measure();
    }

    // With the echo at full level the repeat can still sink into a long reverb: then the trail
    // gives way, within its aim, rather than the repeat.
    while (figures.repeatDb < repeatFloorDb && knobs.get ("fb") < 95.0 && trailError() < trailAim)
    {
        knobs.set ("fb", knobs.get ("fb") + 1.0);
        measure();
    }

    note ("echo " + ProgramKnobs::format ("echoDb", knobs.get ("echoDb")) + " dB, feedback " + ProgramKnobs::format ("fb", knobs.get ("fb"))
          + " %: repeat " + juce::String (figures.repeatDb, 1) + " dB over the reverb, trail " + juce::String (figures.trail.repeats, 2)
          + " repeats (target " + juce::String (target.trail) + ")");
    return figures.repeatDb >= repeatFloorDb && std::abs (trailError()) <= trailAim;
}
