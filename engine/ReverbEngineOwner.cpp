/*
 * Binds parameter IDs to atomic values in a fixed table searched linearly; rebinding an ID
 * replaces its pointer in place.
 */
#include "engine/ReverbEngineOwner.h"

#include <cassert>

void ReverbEngineOwner::bindParameter (std::string_view id, std::atomic<float>* value)
{
    for (size_t i = 0; i < numBindings; ++i)
    {
        if (bindings[i].id == id)
        {
            bindings[i].value = value;
            return;
        }
    }

    // A 33rd distinct ID fails the assert, and release builds drop it.
    assert (numBindings < maxBindings);
    if (numBindings < maxBindings)
        bindings[numBindings++] = { id, value };
}

std::atomic<float>* ReverbEngineOwner::getRawParameterValue (std::string_view id) const noexcept
{
    for (size_t i = 0; i < numBindings; ++i)
        if (bindings[i].id == id)
            return bindings[i].value;

    return nullptr;
}
