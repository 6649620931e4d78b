/*
 * Keeps the parameter changes of one block as one queue per parameter ID, in the order each ID was
 * first added. Callers reach the queues by position through getParameterData and add to them
 * through addParameterData, while lastValues reads the final point of each queue.
 */
#include "ParameterChangeList.h"

std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> ParameterChangeList::lastValues()
{
    std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> values;

    for (auto& queue : queues)
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;

        // An empty queue asks for point -1, which getPoint rejects, so parameters with no points
        // are left out of the map.
        if (queue->getPoint (queue->getPointCount() - 1, offset, value) == Steinberg::kResultTrue)
            values[queue->getParameterId()] = value;
    }

    return values;
}

Steinberg::int32 PLUGIN_API ParameterChangeList::getParameterCount()
{
    return static_cast<Steinberg::int32> (queues.size());
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChangeList::getParameterData (Steinberg::int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;

    return queues[static_cast<size_t> (index)]->get();
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChangeList::addParameterData (const Steinberg::Vst::ParamID& id,
                                                                                     Steinberg::int32& index)
{
    // One queue per parameter: a second request for the same one gets the queue it already has.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->getParameterId() == id)
        {
            index = static_cast<Steinberg::int32> (i);
            return queues[i]->get();
        }
    }

    queues.push_back (std::make_unique<ParameterQueue> (id));
    index = getParameterCount() - 1;
    return queues.back()->get();
}
