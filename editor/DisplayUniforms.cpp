/*
 * Finds the display program's uniforms by name, and fills a plain Values struct from the parameter
 * tree's raw values, each mapped into a shader-friendly range. Computing values and applying them
 * are separate steps: computeValues needs no GL context, and apply sets only the uniforms the
 * program actually has, with the program in use.
 */
#include "editor/DisplayUniforms.h"

#include <cmath>

using namespace juce::gl;

namespace
{
std::unique_ptr<juce::OpenGLShaderProgram::Uniform> findUniform (juce::OpenGLShaderProgram& program, const char* name)
{
    // A negative location means the program has no active uniform of that name.
    if (glGetUniformLocation (program.getProgramID(), name) < 0)
        return nullptr;

    return std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, name);
}

// Applies convert to the parameter's raw value, or gives the fallback when the tree has no such ID.
template <typename Convert>
float fromParameter (const juce::AudioProcessorValueTreeState& parameters, const char* id, float fallback, Convert convert)
{
    // getRawParameterValue gives null for an ID the tree does not hold, which selects the
    // fallback.
    const auto* value = parameters.getRawParameterValue (id);
    return value != nullptr ? convert (value->load (std::memory_order_relaxed)) : fallback;
}
} // namespace

DisplayUniforms::DisplayUniforms (juce::OpenGLShaderProgram& program)
    : clipped (findUniform (program, "clipped")),
      ticker (findUniform (program, "ticker")),
      decaySpread (findUniform (program, "decaySpread")),
      filters (findUniform (program, "filters")),
      dampingLH (findUniform (program, "dampingLH")),
      delay (findUniform (program, "delay"))
{
}

DisplayUniforms::Values DisplayUniforms::computeValues (const juce::AudioProcessorValueTreeState& parameters,
                                                        double animationTime)
{
    // Decay 5.69 s gives 5.69 / 120 = 0.0474, raised to 0.4 that is 0.295, times 1.5 is about
    // 0.443; 120 s maps to 1.5.
    constexpr float perDecaySecond = 1.0f / 120.0f;
    constexpr float perCutHz = 1.0f / 23000.0f;
    const auto same = [] (float x) { return x; };

    Values values;
    values.ticker = static_cast<float> (animationTime);
    values.decaySpread[0] = fromParameter (parameters, "parDecay", 0.5f,
                                           [=] (float s) { return 1.5f * std::pow (s * perDecaySecond, 0.4f); });
    // Cuts scale linearly, so 23000 Hz maps to 1.0 and 1987 Hz maps to about 0.086.
    values.filters[0] = fromParameter (parameters, "parLowCut", 0.0f, [=] (float hz) { return hz * perCutHz; });
    values.filters[1] = fromParameter (parameters, "parHighCut", 0.2f, [=] (float hz) { return hz * perCutHz; });
    values.decaySpread[1] = fromParameter (parameters, "parSpread", 0.5f, same);
    values.dampingLH[0] = fromParameter (parameters, "parLowDamp", 0.0f, same);
    values.dampingLH[1] = fromParameter (parameters, "parHighDamp", 0.0f, same);
    // The input delay maps through a square root: 100 ms gives 0.5 * sqrt (0.1) = 0.158, and 1000
    // ms gives 0.5.
    values.delay = fromParameter (parameters, "parAurDelay", 0.0f,
                                  [] (float ms) { return 0.5f * std::sqrt (ms * 0.001f); });
    return values;
}

void DisplayUniforms::apply (const Values& values) const
{
    // clipped is always set to 0 and has no field in Values.
    if (clipped != nullptr)
        clipped->set (0.0f);

    if (ticker != nullptr)
        ticker->set (values.ticker);

    if (decaySpread != nullptr)
        decaySpread->set (values.decaySpread[0], values.decaySpread[1]);

    if (filters != nullptr)
        filters->set (values.filters[0], values.filters[1]);

    if (dampingLH != nullptr)
        dampingLH->set (values.dampingLH[0], values.dampingLH[1]);

    if (delay != nullptr)
        delay->set (values.delay);
}
