/*
 * Reports the fixed tempo only; every other position field stays unset.
 */
#include "tools/render/FixedTempoPlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    return info;
}
