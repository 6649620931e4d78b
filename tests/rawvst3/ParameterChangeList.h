#pragma once

#include "HostObject.h"
#include "ParameterQueue.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <map>
#include <memory>
#include <vector>

/** The parameter changes of one block, in either direction: those a host sends in and those the
    plug-in reports back. */
class ParameterChangeList final : public HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    ParameterChangeList() = default;

    /** Each parameter's value at the end of the block. */
    std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue> lastValues();

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                    Steinberg::int32& index) override;

private:
    std::vector<std::unique_ptr<ParameterQueue>> queues;
};
