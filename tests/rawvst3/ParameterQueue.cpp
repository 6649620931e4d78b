/*
 * Stores one parameter's points in time order and hands them out by position.
 */
#include "ParameterQueue.h"

#include <tuple>

ParameterQueue::ParameterQueue (Steinberg::Vst::ParamID parameterId)
    : id (parameterId)
{
}

Steinberg::Vst::ParamID PLUGIN_API ParameterQueue::getParameterId()
{
    return id;
}

Steinberg::int32 PLUGIN_API ParameterQueue::getPointCount()
{
    return static_cast<Steinberg::int32> (points.size());
}

Steinberg::tresult PLUGIN_API ParameterQueue::getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                        Steinberg::Vst::ParamValue& value)
{
    // An index out of range, including -1 from an empty queue, leaves both outputs untouched.
    if (index < 0 || index >= getPointCount())
        return Steinberg::kInvalidArgument;

    std::tie (sampleOffset, value) = points[static_cast<size_t> (index)];
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API ParameterQueue::addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                        Steinberg::int32& index)
{
    // Points come in time order; a second point at the same offset replaces the first.
    if (! points.empty() && points.back().first > sampleOffset)
        return Steinberg::kInvalidArgument;

    // With points at offsets 0 and 100, adding one at 50 was already refused above, adding one at
    // 100 overwrites the second value and returns index 1, and adding one at 200 appends it as
    // index 2.
    if (! points.empty() && points.back().first == sampleOffset)
        points.back().second = value;
    else
        points.emplace_back (sampleOffset, value);

    // The index returned always names the point just written, which is the last one.
    index = getPointCount() - 1;
    return Steinberg::kResultTrue;
}
