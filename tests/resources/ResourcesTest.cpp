/*
 * Checks the resources compiled into the binary. Each has data and a zero byte just past its
 * stated size, and the text entries are ASCII that reads whole as C strings. The two shader
 * entries are raw string literals carrying the expected uniforms. Each image is an 8-bit PNG of
 * the listed size and colour type that JUCE decodes, and the font loads and gives a glyph outline.
 * The preset bank holds 64 distinctly named programs, with attribute gaps and a category spread
 * fixed here.
 */
#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace
{
// The name used in trace messages, the generated data pointer and its byte count.
struct Resource
{
    const char* name;
    const char* data;
    int size;
};

// #id makes the name string and id##Size pastes the size symbol; Meter_png gives
// BinaryData::Meter_pngSize.
#define AURELITH_RESOURCE(id) Resource { #id, BinaryData::id, BinaryData::id##Size }

const Resource allResources[] = {
    AURELITH_RESOURCE (Aurelith_png),        AURELITH_RESOURCE (Beat_Ticks_png),
    AURELITH_RESOURCE (BPM_Off_png),         AURELITH_RESOURCE (BPM_On_png),
    AURELITH_RESOURCE (CrossFeed_Off_png),   AURELITH_RESOURCE (CrossFeed_On_png),
    AURELITH_RESOURCE (Dry_Off_png),         AURELITH_RESOURCE (Dry_On_png),
    AURELITH_RESOURCE (LR_Cross_Off_png),    AURELITH_RESOURCE (LR_Cross_On_png),
    AURELITH_RESOURCE (MenuOff_png),         AURELITH_RESOURCE (MenuOn_png),
    AURELITH_RESOURCE (Meter_png),           AURELITH_RESOURCE (Meter_Clipped_png),
    AURELITH_RESOURCE (PresetDown_Off_png),  AURELITH_RESOURCE (PresetDown_On_png),
    AURELITH_RESOURCE (PresetUp_Off_png),    AURELITH_RESOURCE (PresetUp_On_png),
    AURELITH_RESOURCE (DoppioOneRegular_ttf), AURELITH_RESOURCE (Presets_xml),
    AURELITH_RESOURCE (display_vert),        AURELITH_RESOURCE (display_frag),
};

struct ImageCase
{
    Resource resource;
    int width, height;
    // True where the PNG has no alpha: colour type 2 and a JUCE RGB image. False means colour type
    // 6 and ARGB.
    bool rgb;
};

const ImageCase allImages[] = {
    { AURELITH_RESOURCE (Aurelith_png), 1024, 1200, false },
    { AURELITH_RESOURCE (Beat_Ticks_png), 161, 143, false },
    { AURELITH_RESOURCE (BPM_Off_png), 96, 64, false },
    { AURELITH_RESOURCE (BPM_On_png), 96, 64, false },
    { AURELITH_RESOURCE (CrossFeed_Off_png), 128, 112, false },
    { AURELITH_RESOURCE (CrossFeed_On_png), 128, 112, false },
    { AURELITH_RESOURCE (Dry_Off_png), 72, 60, false },
    { AURELITH_RESOURCE (Dry_On_png), 72, 60, false },
    { AURELITH_RESOURCE (LR_Cross_Off_png), 128, 90, false },
    { AURELITH_RESOURCE (LR_Cross_On_png), 128, 90, false },
    { AURELITH_RESOURCE (MenuOff_png), 128, 52, false },
    { AURELITH_RESOURCE (MenuOn_png), 128, 52, false },
    { AURELITH_RESOURCE (Meter_png), 18, 177, true },
    { AURELITH_RESOURCE (Meter_Clipped_png), 18, 177, true },
    { AURELITH_RESOURCE (PresetDown_Off_png), 40, 40, false },
    { AURELITH_RESOURCE (PresetDown_On_png), 40, 40, false },
    { AURELITH_RESOURCE (PresetUp_Off_png), 40, 40, false },
    { AURELITH_RESOURCE (PresetUp_On_png), 40, 40, false },
};

// Index 0 is the preset XML and indices 1 and 2 are the shaders; the shader test picks entries by
// these positions.
const Resource textResources[] = {
    AURELITH_RESOURCE (Presets_xml), AURELITH_RESOURCE (display_vert), AURELITH_RESOURCE (display_frag),
};

#undef AURELITH_RESOURCE

juce::String textOf (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

uint32_t bigEndian32 (const unsigned char* p)
{
    // PNG stores IHDR's width and height as four big-endian bytes.
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}
} // namespace

TEST (EmbeddedResources, EveryEntryIsFollowedByAZeroByteItsSizeDoesNotCount)
{
    for (const auto& r : allResources)
    {
        SCOPED_TRACE (r.name);
        ASSERT_NE (r.data, nullptr);
        ASSERT_GT (r.size, 0);
        // Reads one byte past size, which this test requires to exist.
        EXPECT_EQ (r.data[r.size], '\0');
    }
}

TEST (EmbeddedResources, TextEntriesReadAsZeroTerminatedStringsAreWhole)
{
    for (const auto& r : textResources)
    {
        SCOPED_TRACE (r.name);
        // strlen equal to size means there is no zero byte inside, so a reader that stops at the
        // first zero gets everything.
        EXPECT_EQ (std::strlen (r.data), size_t (r.size));
        EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (r.data)).getNumBytesAsUTF8(), size_t (r.size));

        for (int i = 0; i < r.size; ++i)
            ASSERT_LT (static_cast<unsigned char> (r.data[i]), 0x80) << "at byte " << i;
    }
}

TEST (EmbeddedResources, ShaderFilesAreStringLiteralsOfTheirSource)
{
    for (const auto& r : { textResources[1], textResources[2] })
    {
        SCOPED_TRACE (r.name);
        const auto text = textOf (r.data, r.size);
        // The text must open with R"( and a newline and close with )". A single )" in the whole
        // text means the literal cannot end early.
        EXPECT_TRUE (text.startsWith ("R\"(\n"));
        EXPECT_TRUE (text.trimEnd().endsWith (")\""));
        EXPECT_EQ (text.indexOf (")\""), text.lastIndexOf (")\""));
        EXPECT_TRUE (text.contains ("void main()"));
        EXPECT_TRUE (text.endsWithChar ('\n'));
    }

    const auto fragment = textOf (BinaryData::display_frag, BinaryData::display_fragSize);

    for (auto uniform : { "uniform float ticker;", "uniform vec2 decaySpread;", "uniform vec2 filters;",
                          "uniform float delay;", "uniform vec2 dampingLH;" })
        EXPECT_TRUE (fragment.contains (uniform)) << uniform;

    // Only the commented-out form of this declaration is expected.
    EXPECT_TRUE (fragment.contains ("// uniform float clipped;"));
}

class EmbeddedImage : public testing::TestWithParam<ImageCase>
{
};

TEST_P (EmbeddedImage, IsAnEightBitPngOfItsSizeAndFormatAndDecodes)
{
    const auto& c = GetParam();
    const auto* bytes = reinterpret_cast<const unsigned char*> (c.resource.data);

    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // 33 bytes is the 8-byte signature plus the IHDR chunk's 4 length, 4 type, 13 data and 4 CRC
    // bytes; the reads below go up to offset 25.
    ASSERT_GT (c.resource.size, 33);
    ASSERT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);
    // The chunk length takes bytes 8 to 11, so IHDR's type sits at 12, width at 16, height at 20,
    // bit depth at 24 and colour type at 25.
    ASSERT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    EXPECT_EQ (bigEndian32 (bytes + 16), uint32_t (c.width));
    EXPECT_EQ (bigEndian32 (bytes + 20), uint32_t (c.height));
    EXPECT_EQ (bytes[24], 8) << "bit depth";
    EXPECT_EQ (bytes[25], c.rgb ? 2 : 6) << "colour type";

    // Decoding checks the pixel data itself, which the header checks above do not reach.
    const auto image = juce::ImageFileFormat::loadFrom (c.resource.data, size_t (c.resource.size));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
    EXPECT_EQ (image.getFormat(), c.rgb ? juce::Image::RGB : juce::Image::ARGB);
}

INSTANTIATE_TEST_SUITE_P (AllImages, EmbeddedImage, testing::ValuesIn (allImages),
                          [] (const testing::TestParamInfo<ImageCase>& param) { return std::string (param.param.resource.name); });

TEST (EmbeddedResources, FontLoadsAsDoppioOne)
{
    // The typeface is built from the embedded bytes rather than looked up among installed fonts.
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::DoppioOneRegular_ttf,
                                                             size_t (BinaryData::DoppioOneRegular_ttfSize));
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Doppio One");
    EXPECT_EQ (typeface->getStyle(), "Regular");

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // One glyph for "A" is required before its outline is asked for.
    typeface->getGlyphPositions ("A", glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);

    juce::Path outline;
    EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline));
    EXPECT_FALSE (outline.isEmpty());
}

TEST (EmbeddedResources, FactoryBankHoldsSixtyFourProgramsWithTheirAttributes)
{
    // Read as a zero-terminated string, which the earlier text test shows is whole.
    const auto xml = juce::parseXML (juce::String (juce::CharPointer_UTF8 (BinaryData::Presets_xml)));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("presets"));
    ASSERT_EQ (xml->getNumChildElements(), 64);

    const juce::StringArray always { "currentProgram", "programName", "parHighCut", "parDecay", "parEchoDelay",
                                     "parEchoFeedback", "parEchoBounce", "parEchoGain", "parLowCut", "parSpread",
                                     "parCrossFeed", "parAurDelay", "parLowDamp", "parHighDamp", "parDry",
                                     "parWet", "parCategory", "parBeats" };
    // Per attribute, how many of the 64 programs lack it; 64 means no program has it.
    const struct { const char* attribute; int missing; } sometimes[] = {
        { "parLRCross", 1 }, { "parPitch", 1 }, { "parMono", 6 }, { "parEchoDelayBPM", 26 }, { "parAnimate", 40 },
        { "uiHeight", 64 }, { "animateDisplay", 64 }, { "parDryToggle", 64 },
    };

    std::map<juce::String, int> missing;
    std::map<double, int> categories;
    juce::StringArray names;

    for (auto* program : xml->getChildIterator())
    {
        const auto name = program->getStringAttribute ("programName");
        SCOPED_TRACE (name);
        // addIfNotAlreadyThere drops repeats, so the later count of 64 shows every name is
        // distinct.
        names.addIfNotAlreadyThere (name);

        for (auto& a : always)
            EXPECT_TRUE (program->hasAttribute (a)) << a;

        for (auto& s : sometimes)
            missing[s.attribute] += program->hasAttribute (s.attribute) ? 0 : 1;

        for (int i = 0; i < program->getNumAttributes(); ++i)
        {
            const auto value = program->getAttributeValue (i);
            // Only attributes starting with "par" must lie in 0 to 1; currentProgram, programName
            // and the ui settings are exempt.
            if (program->getAttributeName (i).startsWith ("par"))
            {
                const auto v = value.getDoubleValue();
                EXPECT_TRUE (std::isfinite (v) && v >= 0.0 && v <= 1.0) << program->getAttributeName (i) << "=" << value;
            }
        }

        if (program->getDoubleAttribute ("parBeats") >= 0.5)
        {
            EXPECT_TRUE (program->hasAttribute ("parEchoDelayBPM")) << "a tempo-synced program carries its beat value";
        }

        // Categories are keyed by their exact double value, so text such as "0.5" must parse to
        // exactly the literal 0.5 below.
        ++categories[program->getDoubleAttribute ("parCategory")];
    }

    EXPECT_EQ (names.size(), 64);

    for (auto& s : sometimes)
        EXPECT_EQ (missing[s.attribute], s.missing) << s.attribute;

    // 19 + 19 + 26 = 64, so every program has one of these three values.
    EXPECT_EQ (categories, (std::map<double, int> { { 0.0, 19 }, { 0.5, 19 }, { 1.0, 26 } }));
}
