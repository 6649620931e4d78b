#pragma once

#include "editor/QuadBuffers.h"

struct DisplayAttributes;

/** The display's geometry: one quad covering the viewport. Built and drawn with the context current. */
struct DisplayQuad
{
    DisplayQuad();
    ~DisplayQuad();

    void draw (DisplayAttributes& attributes);

    juce::OwnedArray<QuadBuffers> buffers;

    JUCE_DECLARE_NON_COPYABLE (DisplayQuad)
};
