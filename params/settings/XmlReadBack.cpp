/*
 * Checks that serialized XML, parsed again by the strict reader, gives back the document it was
 * written from. readsBackAs parses the bytes and hands both trees to holdSameContent, which picks
 * a direct comparison for trees without text and a recursive one, sameContent, for the rest. That
 * one moves a ContentCursor over each element's children in step, so that differences in how text
 * is split or how its lines end don't count. Attribute order does count on both routes.
 */
#include "params/settings/XmlReadBack.h"

namespace
{
// The children of an element one by one, as a reader sees them: an element, or a run of text
// children joined, with "\n" line ends, where it holds more than white space.
class ContentCursor
{
public:
    explicit ContentCursor (const juce::XmlElement& parent) : next (parent.getFirstChildElement()) { advance(); }

    bool atEnd() const noexcept { return element == nullptr && ! isText; }
    const juce::XmlElement* getElement() const noexcept { return element; }
    // Meaningful only when getElement() is null and atEnd() is false: a step to an element leaves
    // the last run's text here.
    const juce::String& getText() const noexcept { return text; }

    void advance()
    {
        element = nullptr;
        isText = false;

        while (next != nullptr)
        {
            if (! next->isTextElement())
            {
                element = next;
                next = next->getNextElement();
                return;
            }

            text.clear();

            // Neighbouring text children become one run, so "ab" followed by "cd" equals a single
            // "abcd".
            for (; next != nullptr && next->isTextElement(); next = next->getNextElement())
                text += next->getText();

            // A blank run is dropped and the outer loop goes on to the element after it, or to the
            // end.
            if (text.containsNonWhitespaceChars())
            {
                // The pair goes first, or "a\r\nb" would end up with two line breaks.
                if (text.containsChar ('\r'))
                    text = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');

                isText = true;
                return;
            }
        }
    }

private:
    const juce::XmlElement* next;
    const juce::XmlElement* element = nullptr;
    juce::String text;
    bool isText = false;
};

bool sameAttributes (const juce::XmlElement& a, const juce::XmlElement& b)
{
    const int count = a.getNumAttributes();

    if (count != b.getNumAttributes())
        return false;

    for (int i = 0; i < count; ++i)
        if (a.getAttributeName (i) != b.getAttributeName (i) || a.getAttributeValue (i) != b.getAttributeValue (i))
            return false;

    return true;
}

// Blank text counts too, at any depth, and sends the document to sameContent, whose cursor skips
// it.
bool holdsText (const juce::XmlElement& element)
{
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->isTextElement() || holdsText (*child))
            return true;

    return false;
}

bool sameContent (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.isTextElement() || b.isTextElement() || a.getTagName() != b.getTagName() || ! sameAttributes (a, b))
        return false;

    ContentCursor left (a), right (b);

    for (; ! left.atEnd() && ! right.atEnd(); left.advance(), right.advance())
    {
        const auto* leftElement = left.getElement();
        const auto* rightElement = right.getElement();

        if ((leftElement == nullptr) != (rightElement == nullptr))
            return false;

        if (leftElement != nullptr ? ! sameContent (*leftElement, *rightElement) : left.getText() != right.getText())
            return false;
    }

    // If one side still has a child, such as three against two, the contents differ.
    return left.atEnd() && right.atEnd();
}
} // namespace

bool holdSameContent (const juce::XmlElement& a, const juce::XmlElement& b)
{
    // Documents without text (the settings and their presets) compare exactly in one pass over
    // each attribute list; reaching attributes by index walks the list for each one.
    if (! holdsText (a) && ! holdsText (b))
        return a.isEquivalentTo (&b, false);

    return sameContent (a, b);
}

bool readsBackAs (const void* text, std::size_t size, const juce::XmlElement& document,
                  const platform::XmlLimits& limits)
{
    const auto read = platform::readStrictXml (text, size, limits);
    return read.root != nullptr && holdSameContent (document, *read.root);
}
