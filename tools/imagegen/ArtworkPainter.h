/*
 * Declares a painter that returns each editor image as a finished juce::Image, where a bool picks
 * between two states of a button or meter and presetButton takes a second bool for its direction.
 * The private helpers draw shared pieces into a juce::Graphics, and all text uses the typeface
 * given at construction.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws every image of the editor in one style: a dark, warm panel, ivory knobs and amber scales. */
class ArtworkPainter
{
public:
    explicit ArtworkPainter (juce::Typeface::Ptr typefaceToUse);

    juce::Image background() const;
    juce::Image beatTicks() const;
    juce::Image bpmButton (bool on) const;
    juce::Image bounceButton (bool on) const;
    juce::Image dryButton (bool on) const;
    juce::Image lrCrossButton (bool on) const;
    juce::Image menuButton (bool pressed) const;
    juce::Image presetButton (bool next, bool pressed) const;
    juce::Image meterStrip (bool clipped) const;

private:
    juce::Image panel (bool withEchoDelayScale) const;
    juce::Font font (float height) const;
    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                   juce::Colour colour, juce::Justification justification = juce::Justification::centred) const;
    void drawDisplayFrame (juce::Graphics& g) const;
    void drawKnobBody (juce::Graphics& g, juce::Point<float> centre) const;
    void drawKnobScale (juce::Graphics& g, juce::Point<float> centre) const;
    void drawMeterWell (juce::Graphics& g) const;
    void drawProgramBar (juce::Graphics& g) const;
    void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, bool on) const;
    void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, bool on) const;

    /* A reference-counted pointer, so the font stays alive for as long as this painter draws with
       it. */
    juce::Typeface::Ptr typeface;
};
