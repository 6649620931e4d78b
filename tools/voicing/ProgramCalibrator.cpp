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
        return figures.allT30Valid() && (target.bandRatio <= 0.0 || figures.range (ProgramFigures::bandRatioOf).lowest > 0.0);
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
            expectedT30 = t30().highest;
            break;
        }

        expectedT30 = std::min (200.0, 2.0 * longest.t30);
    }

    return figures;
}

juce::StringArray ProgramCalibrator::run()
{
    log.clear();
    const auto designSpread = knobs.get ("spread");

    if (knobs.get ("spread") > maximumSpread)
    {
        note ("spread " + juce::String (knobs.get ("spread"), 2) + " lowered off the 1.00 edge");
        knobs.set ("spread", maximumSpread);
    }

    // Spread moves everything else, so each change starts the other searches again. A metallic
    // colour is kept where the target asks for it: its Spread stays. Spread goes down for an
    // earlier onset no further than 0.5, nor to where it rang, left T30 too long or the
    // brightness out of reach.
    spreadFloor = lowestSpreadForOnset;

    for (int round = 0; round < 24; ++round)
    {
        const auto decayMet = solveDecay();

        if (! decayMet && knobs.get ("decay") <= 0.1 && ! target.metallic && raiseSpread ("T30 too long at the shortest Decay"))
        {
            spreadFloor = knobs.get ("spread");
            continue;
        }

        // A smaller Spread for an earlier onset stops where the damping no longer reaches the
        // brightness.
        if (target.bandRatio > 0.0 && ! solveHighDamping() && knobs.get ("spread") < designSpread - 1.0e-9
            && raiseSpread ("4k/1k out of reach"))
        {
            spreadFloor = knobs.get ("spread");
            continue;
        }

        if (target.echoMs > 0.0)
            solveEcho();

        if (rings() && raiseSpread ("rings " + ring().describe (1) + " dB"))
        {
            spreadFloor = knobs.get ("spread");
            continue;
        }

        if (lowerSpreadForOnset())
            continue;

        break;
    }

    solvePreDelay();

    // The pre-delay moves the reverb under the repeats: the margin is looked at again.
    if (target.echoMs > 0.0)
    {
        solveEchoLevels();
        solveHit();
    }

    // Measured last as the voicing test measures it.
    figures = ProgramFigures::measure ([settings = knobs] (AurelithAudioProcessor& p) { settings.applyTo (p); }, target);
    return log;
}

bool ProgramCalibrator::lowerSpreadForOnset()
{
    const auto networkDelay = figures.range (ProgramFigures::onsetOf).median - knobs.get ("pre");
    const auto spread = ProgramKnobs::rounded ("spread", knobs.get ("spread") - 0.05);

    if (target.metallic || networkDelay <= target.preDelayMs + VoicingTargets::onsetTolerance (target.preDelayMs) || spread < spreadFloor - 1.0e-9)
        return false;

    note ("the network alone starts " + juce::String (networkDelay, 1) + " ms after the dry: spread down to " + juce::String (spread, 2));
    knobs.set ("spread", spread);
    return true;
}

void ProgramCalibrator::solvePreDelay()
{
    // The Input Delay adds to the network's own delay frame for frame.
    const auto networkDelay = figures.range (ProgramFigures::onsetOf).median - knobs.get ("pre");
    const auto pre = std::max (0.0, std::round (target.preDelayMs - networkDelay));

    if (pre != knobs.get ("pre"))
    {
        knobs.set ("pre", pre);
        measure();
    }

    note ("input delay " + ProgramKnobs::format ("pre", pre) + " ms over the network's own " + juce::String (networkDelay, 1) + " ms: onset "
          + figures.range (ProgramFigures::onsetOf).describe (1) + " ms (target " + juce::String (target.preDelayMs) + ")");
}

double ProgramCalibrator::shiftWetLevel (ProgramKnobs& knobs, const ProgramTarget& target, double db)
{
    const auto wet = knobs.get ("wetDb");
    const auto newWet = std::min (0.0, ProgramKnobs::rounded ("wetDb", wet + db));
    knobs.set ("wetDb", newWet);

    if (target.echoMs > 0.0)
        knobs.set ("dryDb", juce::jlimit (lowestDryDb, 0.0, ProgramKnobs::rounded ("dryDb", knobs.get ("dryDb") + newWet - wet)));

    return newWet - wet;
}

void ProgramCalibrator::solveHit()
{
    // The repeats follow the echo level, and the whole wet against the dry, decibel for decibel.
    // Too quiet: the echo goes up to 0 dB first (only the repeats rise, and the margin over the
    // reverb with them), then the wet up to 0 dB, then the dry down to its floor. Too loud: the
    // wet comes down.
    for (int step = 0; step < 8; ++step)
    {
        const auto error = target.hitDb - figures.range (ProgramFigures::hitOf).median;

        if (std::abs (error) <= hitAimDb)
            break;

        const auto echo = knobs.get ("echoDb"), wet = knobs.get ("wetDb"), dry = knobs.get ("dryDb");
        const auto newEcho = error > 0.0 ? std::min (0.0, ProgramKnobs::rounded ("echoDb", echo + error)) : echo;
        const auto afterEcho = error - (newEcho - echo);
        const auto newWet = std::min (0.0, ProgramKnobs::rounded ("wetDb", wet + afterEcho));
        const auto newDry = afterEcho > 0.0 ? juce::jlimit (lowestDryDb, 0.0, ProgramKnobs::rounded ("dryDb", dry - (afterEcho - (newWet - wet)))) : dry;

        if (newEcho == echo && newWet == wet && newDry == dry)
            break;

        knobs.set ("echoDb", newEcho);
        knobs.set ("wetDb", newWet);
        knobs.set ("dryDb", newDry);
        measure();
    }

    note ("echo " + ProgramKnobs::format ("echoDb", knobs.get ("echoDb")) + " dB, wet " + ProgramKnobs::format ("wetDb", knobs.get ("wetDb"))
          + " dB, dry " + ProgramKnobs::format ("dryDb", knobs.get ("dryDb")) + " dB: the first repeat "
          + figures.range (ProgramFigures::hitOf).describe (1) + " dB against the hit (target " + juce::String (target.hitDb) + ")");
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
        return figures.allT30Valid() ? std::log (t30().median / target.t30) : 1.0; // no fit: far too long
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
    const auto met = figures.allT30Valid() && std::abs (t30().median / target.t30 - 1.0) <= t30Aim * 2.0;

    if (! quiet)
        note ("decay " + ProgramKnobs::format ("decay", decay) + " s: T30 " + juce::String (t30().median, 3) + " s"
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
        return solveDecay (true) ? figures.range (ProgramFigures::bandRatioOf).median : -1.0;
    };

    auto low = 0.0, high = -1.0;
    auto lowRatio = ratioAt (low), highRatio = -1.0;

    for (auto step = 1; step <= 9 && lowRatio > target.bandRatio; ++step)
    {
        const auto damping = ProgramKnobs::rounded ("hiDamp", 0.1 * step);
        const auto ratio = ratioAt (damping);

        if (ratio < 0.0)
        {
            // Past what the network can take: the step is halved toward the last setting that
            // could, in case the ratio lies between.
            for (auto failed = damping; failed - low > 0.011 && high < 0.0;)
            {
                const auto middle = ProgramKnobs::rounded ("hiDamp", 0.5 * (low + failed));
                const auto between = middle > low && middle < failed ? ratioAt (middle) : -1.0;

                if (middle <= low || middle >= failed)
                    break;

                if (between < 0.0)
                    failed = middle;
                else if (between <= target.bandRatio) { high = middle; highRatio = between; }
                else { low = middle; lowRatio = between; }
            }

            break;
        }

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
    note ("high damping " + ProgramKnobs::format ("hiDamp", best) + ": 4k/1k " + juce::String (figures.range (ProgramFigures::bandRatioOf).median, 2));
    return std::abs (figures.range (ProgramFigures::bandRatioOf).median - target.bandRatio) <= bandRatioAim;
}

bool ProgramCalibrator::solveEcho()
{
    // The feedback sets how long the repeats go on: the train loses the same share at every
    // repeat, and that share is proportional to the feedback. So the feedback comes from the
    // trail target, and the repeat is made to stand out by the echo level, which also takes the
    // reverb down (the echo stage subtracts part of its input). The design's values stay where
    // they already give the trail and the repeat.
    const auto designFeedback = std::max (1.0, knobs.get ("fb")), designLevel = std::max (-30.0, knobs.get ("echoDb"));
    knobs.set ("fb", designFeedback);
    knobs.set ("echoDb", designLevel);
    measure();
    solveEchoLevels();

    // A bouncing echo at a high level puts the repeats and the part it takes from the reverb on
    // the other side in opposite phase: in mono they cancel. Where that costs more than the aim,
    // the echo comes back from where it went.
    if (knobs.get ("bounce") >= 0.5)
    {
        const auto settings = knobs;
        const auto monoLoss = ProgramLoudness::measure ([settings] (AurelithAudioProcessor& p) { settings.applyTo (p); }).monoLoss();

        if (monoLoss.highest > monoLossAimDb)
        {
            note ("bouncing, the wet loses " + monoLoss.describe (1) + " dB in mono: bounce off");
            knobs.set ("bounce", 0.0);
            knobs.set ("fb", designFeedback);
            knobs.set ("echoDb", designLevel);
            measure();
            solveEchoLevels();
        }
    }

    const auto repeat = figures.range (ProgramFigures::repeatOf), trail = figures.range (ProgramFigures::trailOf);
    note ("echo " + ProgramKnobs::format ("echoDb", knobs.get ("echoDb")) + " dB, feedback " + ProgramKnobs::format ("fb", knobs.get ("fb"))
          + " %: repeat " + repeat.describe (1) + " dB over the reverb, trail " + trail.describe (2) + " repeats (target "
          + juce::String (target.trail) + ")");
    return repeat.lowest >= repeatFloorDb && std::abs (trail.median / target.trail - 1.0) <= trailAim;
}

void ProgramCalibrator::solveEchoLevels()
{
    auto trailError = [this] { return figures.allTrailsValid() ? figures.range (ProgramFigures::trailOf).median / target.trail - 1.0 : 1.0; };
    auto weakestRepeat = [this] { return figures.range (ProgramFigures::repeatOf).lowest; };

    for (int step = 0; step < 6 && std::abs (trailError()) > trailAim && figures.allTrailsValid(); ++step)
    {
        // repeats = 1 + 30 / fall, fall = -20 log10 (loop gain), loop gain proportional to feedback.
        const auto fall = 30.0 / (figures.range (ProgramFigures::trailOf).median - 1.0);
        const auto wantedFall = 30.0 / std::max (0.01, target.trail - 1.0);
        const auto scale = std::pow (10.0, (fall - wantedFall) / 20.0);
        const auto next = ProgramKnobs::rounded ("fb", juce::jlimit (1.0, 95.0, knobs.get ("fb") * scale));

        if (next == knobs.get ("fb"))
            break;

        knobs.set ("fb", next);
        measure();
    }

    while (weakestRepeat() < repeatAimDb && knobs.get ("echoDb") < 0.0)
    {
        knobs.set ("echoDb", std::min (0.0, knobs.get ("echoDb") + 1.0));
        measure();
    }

    // With the echo at full level the repeat can still sink into a long reverb: then the trail
    // gives way, a little past its aim, rather than the repeat.
    while (weakestRepeat() < repeatFloorDb && knobs.get ("fb") < 95.0 && trailError() < 1.5 * trailAim)
    {
        knobs.set ("fb", knobs.get ("fb") + 1.0);
        measure();
    }
}
