/*
 * Declares the point list of one parameter within a block; ParameterChangeList creates one such
 * queue per parameter ID.
 */
#pragma once

#include "HostObject.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <utility>
#include <vector>

/** The changes of one parameter within a block: points of sample offset and normalised value. */
class ParameterQueue final : public HostObject<Steinberg::Vst::IParamValueQueue>
{
public:
    explicit ParameterQueue (Steinberg::Vst::ParamID parameterId);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override;
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                            Steinberg::int32& index) override;

private:
    /* Fixed at construction; ParameterChangeList finds queues by matching it. */
    const Steinberg::Vst::ParamID id;
    /* Pairs of sample offset and value, ascending by offset with no offset repeated, as addPoint
       keeps them. */
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};
