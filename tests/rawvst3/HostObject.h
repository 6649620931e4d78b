#pragma once

#include <pluginterfaces/base/funknown.h>

#include <atomic>

/** The reference counting and interface lookup of an object that the host owns and lends to the
    plug-in for a call (a stream, a list of parameter changes): the plug-in may add and release
    references as the interface asks, but the host's own scope decides when it goes. The
    interface is reached through get() only, so that nothing can delete the object through it. */
template <typename Interface>
class HostObject : protected Interface
{
public:
    Interface* get() noexcept  { return this; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual (requested, Interface::iid))
        {
            addRef();
            *object = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override   { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override  { return --references; }

protected:
    HostObject() = default;
    virtual ~HostObject() = default;

private:
    std::atomic<Steinberg::uint32> references { 1 };
};
