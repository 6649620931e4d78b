/*
 * Gives the editor a custom look: text buttons draw only their label, alert windows are enlarged
 * and drawn with a clipped corner icon and shifted text, popup-menu items and labels use the
 * typeface embedded in the binary, and the combo box shows a flat fill with a chevron. The
 * embedded font is built once in the constructor and kept in a member. getPopupMenuFont resets
 * that member to 20 pixels on each call, while drawLabel resizes a copy, so neither disturbs the
 * other's size. createAlertWindow enlarges the window and moves its buttons, and drawAlertBox
 * places the icon and text to suit that layout.
 */
#include "editor/EditorTextButton.h"

#include <BinaryData.h>

namespace
{
// Builds a typeface from the font data compiled into the binary; the constructor calls it once for
// each look object.
juce::Font makeEmbeddedFont()
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (BinaryData::DoppioOneRegular_ttf,
                                                                (size_t) BinaryData::DoppioOneRegular_ttfSize));
}

// Shared by the alert fonts and layout: 20-pixel text, 20-pixel buttons, and a 150-pixel column
// reserved left of the message for the icon.
constexpr float alertTextHeight = 20.0f;
constexpr int alertButtonHeight = 20;
constexpr int alertIconWidth = 150;
} // namespace

EditorTextButton::EditorTextButton()
    : embeddedFont (makeEmbeddedFont())
{
}

EditorTextButton::~EditorTextButton() = default;

// Leaves the background empty, so text buttons using this look show only their text.
void EditorTextButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

// Text height is 60% of the button height, capped at 124: a 30-pixel button gets 18-pixel text,
// and a 250-pixel one gets 124.
juce::Font EditorTextButton::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (juce::jmin (0.6f * (float) buttonHeight, 124.0f));
}

juce::AlertWindow* EditorTextButton::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    // The base builds and lays out the window; this then grows it and moves its buttons to make
    // room for drawAlertBox's icon and text offset.
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3,
                                                            iconType, numButtons, associatedComponent);
    // The window lays itself out and draws with this look, not with the desktop's default one.
    window->setLookAndFeel (this);
    // Grows the window by 25 pixels on every side, e.g. 400 x 200 at (100, 100) becomes 450 x 250
    // at (75, 75).
    window->setBounds (window->getBounds().expanded (25));

    // Only direct children that are text buttons move, each 5 pixels right and 40 down; other
    // children keep the base layout.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setTopLeftPosition (button->getPosition().translated (5, 40));

    return window;
}

void EditorTextButton::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                     const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // A 2-pixel outline around the whole window, with square corners since the corner size is
    // zero.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), 0.0f, 2.0f);

    // Everything after this, the icon included, is clipped to the 1-pixel inset, so the outline is
    // never painted over.
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (bounds);

    // The icon is at most 150 pixels, or the window height plus 20 if that is smaller; with extra
    // components or three or more buttons it is also held to the text area height plus 10.
    auto iconSize = juce::jmin (150, bounds.getHeight() + 20);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() >= 3)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 10);

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Offset up and left by a tenth of its size, so it runs past the clipped area: a 150-pixel
        // icon starts at (-15, -15).
        const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);
        const auto isWarning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;
        juce::Path icon;
        juce::Colour colour;
        juce::String character;

        if (isWarning)
        {
            const auto r = iconRect.toFloat();
            icon.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = juce::Colour (0x80ff4000);
            character = "!";
        }
        else
        {
            icon.addEllipse (iconRect.toFloat());
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }

        juce::GlyphArrangement glyphs;
        // The character is fitted into the same square, in bold at 90% of the icon size, and its
        // outline is added to the shape's path.
        glyphs.addFittedText (juce::Font ((float) iconSize * 0.9f, juce::Font::bold), character,
                              (float) iconRect.getX(), (float) iconRect.getY(),
                              (float) iconRect.getWidth(), (float) iconRect.getHeight(),
                              juce::Justification::centred, false);
        glyphs.createPath (icon);
        // Even-odd filling turns the character's area into a hole in the shape instead of filling
        // over it.
        icon.setUsingNonZeroWinding (false);

        g.setColour (colour);
        g.fillPath (icon);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text box starts 150 pixels right of the clipped area's left edge and 30 pixels down,
    // leaving 40 pixels below for the buttons and a margin; it keeps the full clipped width, so
    // text past the right edge is cut off.
    textLayout.draw (g, juce::Rectangle<int> (bounds.getX() + alertIconWidth, 30, bounds.getWidth(),
                                              bounds.getHeight() - alertButtonHeight - 20).toFloat());
}

int EditorTextButton::getAlertWindowButtonHeight()
{
    return alertButtonHeight;
}

juce::Font EditorTextButton::getAlertWindowTitleFont()
{
    return juce::Font (alertTextHeight);
}

juce::Font EditorTextButton::getAlertWindowMessageFont()
{
    return juce::Font (alertTextHeight);
}

juce::Font EditorTextButton::getAlertWindowFont()
{
    return juce::Font (alertTextHeight);
}

void EditorTextButton::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    // A separator is two 1-pixel lines, dark over light, near the item's vertical middle and inset
    // 5 pixels at each end; a 10-pixel item puts them at rows 4 and 5.
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    // A caller-supplied colour takes precedence over the menu's text colour, but highlighting
    // replaces both with the highlighted text colour.
    const auto itemTextColour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (itemTextColour);
    }

    // The tick, arrow and text of an inactive item are drawn at 30% opacity; the highlight fill
    // above is unaffected.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // Text height scales with the item: a 24-pixel item gets 21.6-pixel text instead of the 20
    // pixels that getPopupMenuFont sets.
    font.setHeight (0.9f * (float) area.getHeight());
    g.setFont (font);

    // A left column 0.9 times the item height wide holds the icon or tick and is taken from the
    // text area even when neither is drawn.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (0.9f * (float) area.getHeight())).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (0.45f * (float) area.getHeight()));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The tick keeps its proportions and is scaled to fit the icon column narrowed by a fifth
        // of its width on each side.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the ascent of the 20-pixel menu font, not the scaled item font,
        // so its size does not change with item height; its width is cut from the right of the
        // text area.
        const auto ascent = getPopupMenuFont().getAscent();
        const auto arrowH = 0.6f * ascent;
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto h = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, h - 0.3f * ascent);
        arrow.lineTo (x + 0.36f * ascent, h);
        arrow.lineTo (x, h + 0.3f * ascent);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcut text is 75% of the item text height, slightly narrowed, and right-aligned in
        // the same area as the item text.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

// Returns a copy that callers may resize freely; the member itself is set back to 20 pixels on
// every call.
juce::Font EditorTextButton::getPopupMenuFont()
{
    embeddedFont.setHeight (20.0f);
    return embeddedFont;
}

void EditorTextButton::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                  int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

void EditorTextButton::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    // Square corners inside a property panel's choice component, 3-pixel rounding everywhere else.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    // Twice the box's size leaves only the top-left corner rounded inside the box.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, 2.0f * (float) width, 2.0f * (float) height, cornerSize);

    // Integer halving: a 25-pixel box centres the chevron on row 12.
    const auto halfHeight = (float) (height / 2);
    juce::Path arrow;
    // A downward chevron 14 pixels wide, ending 3 pixels from the right edge, with its point 10
    // pixels from that edge.
    arrow.startNewSubPath ((float) width - 17.0f, halfHeight - 2.0f);
    arrow.lineTo ((float) width - 10.0f, halfHeight + 3.0f);
    arrow.lineTo ((float) width - 3.0f, halfHeight - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font EditorTextButton::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (20.0f);
}

void EditorTextButton::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text label is inset 1 pixel at the top and left and leaves 9 pixels free on the right
    // and 2 at the bottom.
    label.setBounds (1, 1, box.getWidth() - 10, box.getHeight() - 3);
    label.setFont (getComboBoxFont (box));
}

void EditorTextButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        // Text is drawn in the embedded typeface sized to the full height inside the border,
        // whatever font the label itself holds.
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());

        auto font = embeddedFont;
        font.setHeight ((float) textArea.getHeight());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // The line limit comes from the label's own font: a 30-pixel area with a 15-pixel label
        // font allows two lines, and the limit is never below one.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / label.getFont().getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The border rectangle is drawn in every case, in whichever colour was set last.
    g.drawRect (label.getLocalBounds());
}
