/*
 * Decides whether a link may go to the desktop's handler: refusals common to all kinds come first,
 * then the prefix picks the rule for addresses or for folders.
 */
#include "gui/shell/ports/LinkLauncher.h"

namespace
{
bool hasControlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;

    return false;
}

bool hasWhiteSpace (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (juce::CharacterFunctions::isWhitespace (*p))
            return true;

    return false;
}

bool isWebAddress (const juce::String& link)
{
    for (const auto* scheme : { "http://", "https://" })
        if (link.startsWithIgnoreCase (scheme))
        {
            const auto rest = link.substring ((int) std::strlen (scheme));
            return rest.isNotEmpty() && ! rest.startsWithChar ('/');
        }

    return false;
}
} // namespace

bool isLaunchableLink (const juce::String& link)
{
    if (link.isEmpty() || hasControlCharacters (link))
        return false;

    // A folder's path may hold spaces, so only addresses are tested for them.
    if (isWebAddress (link) || link.startsWithIgnoreCase ("mailto:"))
        return ! hasWhiteSpace (link);

    // "~" would be expanded here but reach the handler as it is.
    return juce::File::isAbsolutePath (link) && ! link.startsWithChar ('~') && juce::File (link).isDirectory();
}
