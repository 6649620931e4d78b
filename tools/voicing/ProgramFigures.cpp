#include "tools/voicing/ProgramFigures.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/ImpulseRenderer.h"

#include <algorithm>
#include <cmath>

ProgramFigures ProgramFigures::measure (const std::function<void (AurelithAudioProcessor&)>& applyProgram, const ProgramTarget& target,
                                        double renderSeconds)
{
    auto render = [&applyProgram] (double seconds, std::initializer_list<std::pair<const char*, float>> changes)
    {
        AurelithAudioProcessor processor;
        applyProgram (processor);

        for (const auto& [id, normalised] : changes)
            if (auto* parameter = processor.parameters.getParameter (id))
                parameter->setValueNotifyingHost (normalised);

        return ImpulseRenderer::render (processor, seconds);
    };

    ProgramFigures figures;
    const auto reverb = render (renderSeconds > 0.0 ? renderSeconds : VoicingTargets::renderSeconds (target), { { "parEchoGain", 0.0f } });

    figures.t30 = ImpulseMeasures::t30 (reverb);
    figures.ring = ImpulseMeasures::ringFigure (reverb);
    figures.firstArrivalMs = ImpulseMeasures::firstArrival (reverb) * 1000.0;

    if (target.bandRatio > 0.0)
    {
        const auto high = ImpulseMeasures::octaveBandT30 (reverb, 4000.0);
        const auto mid = ImpulseMeasures::octaveBandT30 (reverb, 1000.0);
        figures.bandRatio = high.valid && mid.valid ? high.t60 / mid.t60 : 0.0;
    }

    if (target.echoMs > 0.0)
    {
        // The reverb builds up within about half a second of its first arrival at the most.
        const auto seconds = figures.firstArrivalMs * 0.001 + 0.6 + target.echoMs * 0.001;
        figures.repeatDb = ImpulseMeasures::repeatOverReverb (render (seconds, {}), render (seconds, { { "parEchoFeedback", 0.0f } }),
                                                              target.echoMs * 0.001);

        const auto trailSeconds = figures.firstArrivalMs * 0.001 + 0.3 + 3.0 * target.echoMs * 0.001;
        figures.trail = ImpulseMeasures::echoTrail (render (trailSeconds, { { "parMono", 0.0f } }),
                                                    render (trailSeconds, { { "parMono", 0.0f }, { "parEchoFeedback", 0.0f } }),
                                                    target.echoMs * 0.001);
    }

    return figures;
}

juce::StringArray ProgramFigures::describeFaults (const ProgramTarget& target) const
{
    juce::StringArray faults;

    if (! t30.valid || std::abs (t30.t60 / target.t30 - 1.0) > VoicingTargets::t30Tolerance)
        faults.add ("T30 " + juce::String (t30.t60, 3) + " s" + (t30.valid ? "" : " (no valid fit)") + ", target "
                    + juce::String (target.t30) + " s +-" + juce::String (VoicingTargets::t30Tolerance * 100.0) + " %");

    if (target.bandRatio > 0.0 && std::abs (bandRatio - target.bandRatio) > VoicingTargets::bandRatioTolerance)
        faults.add ("4k/1k " + juce::String (bandRatio, 2) + ", target " + juce::String (target.bandRatio) + " +-"
                    + juce::String (VoicingTargets::bandRatioTolerance));

    if (! target.metallic && ring.db >= VoicingTargets::ringLimitDb)
        faults.add ("rings " + juce::String (ring.db, 1) + " dB at " + juce::String (juce::roundToInt (ring.hz)) + " Hz, limit "
                    + juce::String (VoicingTargets::ringLimitDb) + " dB");

    if (firstArrivalMs < target.preDelayMs)
        faults.add ("first arrival " + juce::String (firstArrivalMs, 1) + " ms, before the pre-delay of " + juce::String (target.preDelayMs) + " ms");

    if (target.echoMs > 0.0 && repeatDb < VoicingTargets::repeatMinimumDb)
        faults.add ("repeat at " + juce::String (target.echoMs) + " ms only " + juce::String (repeatDb, 1) + " dB over the reverb, needs "
                    + juce::String (VoicingTargets::repeatMinimumDb) + " dB");

    if (target.trail > 0.0 && ! (trail.valid && std::abs (trail.repeats / target.trail - 1.0) <= VoicingTargets::trailTolerance))
        faults.add ("trail " + juce::String (trail.repeats, 1) + " repeats" + (trail.valid ? "" : " (no repeat train found)") + ", target "
                    + juce::String (target.trail) + " +-" + juce::String (VoicingTargets::trailTolerance * 100.0) + " %");

    return faults;
}
