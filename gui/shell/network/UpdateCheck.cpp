/*
 * Builds the version request's address, vets and compares version texts, and words the status from
 * stored values. Everything here works from its arguments alone, without state or network access,
 * so the caller fetches, stores and passes in the time. Input that cannot be used gives an empty
 * address, false or 0 rather than an error.
 */
#include "gui/shell/network/UpdateCheck.h"

#include <algorithm>
#include <limits>

namespace updateCheck
{
namespace
{
// The whole units of elapsed, truncated, held inside int's range: a stored time far from now
// gives a quotient no int can hold.
int wholeUnits (float quotient)
{
    // Below int's maximum of 2147483647, which as a float would round up to 2147483648 and no
    // longer fit.
    constexpr float limit = 2.0e9f;
    return (int) std::clamp (quotient, -limit, limit);
}
} // namespace

juce::URL versionRequestUrl (const juce::String& serviceBase)
{
    auto base = serviceBase.trim();

    // The path is appended as text, so a query or fragment in the base would swallow it.
    if (base.isEmpty() || base.containsAnyOf (" \t\r\n?#"))
        return {};

    const juce::URL baseAddress (base);
    const auto scheme = baseAddress.getScheme().toLowerCase();

    if ((scheme != "http" && scheme != "https") || baseAddress.getDomain().isEmpty())
        return {};

    if (! base.endsWithChar ('/'))
        base << '/';

    const juce::URL address (base + "api/version.php");

    return address.withParameter ("p", "KZV Vesk ZQ");
}

bool isVersionText (const juce::String& reply)
{
    const auto text = reply.trim();
    return text.isNotEmpty() && text.length() <= 32 && text.containsOnly ("0123456789.");
}

Order compareVersions (const juce::String& latest, const juce::String& build)
{
    const auto a = juce::StringArray::fromTokens (latest, ".", "");
    const auto b = juce::StringArray::fromTokens (build, ".", "");

    // The first differing component decides, as a number: 1.10 is above 1.9. Components only the
    // build has are not looked at, so 1.2 against a build 1.2.3 is the same.
    for (int i = 0; i < a.size(); ++i)
    {
        const int x = a[i].getIntValue();
        const int y = i < b.size() ? b[i].getIntValue() : 0;

        if (y < x)
            return Order::newer;

        if (x < y)
            return Order::older;
    }

    return Order::same;
}

juce::int64 parseStoredTime (const juce::String& text)
{
    const auto digits = text.trim();
    auto p = digits.getCharPointer();
    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    if (p.isEmpty())
        return 0;

    juce::uint64 magnitude = 0;

    for (; ! p.isEmpty(); ++p)
    {
        if (! juce::CharacterFunctions::isDigit (*p))
            return 0;

        const auto digit = (juce::uint64) (*p - '0');

        // Tested before multiplying, so the value never passes int64's maximum and negating it
        // always fits; the most negative int64 therefore reads 0.
        if (magnitude > ((juce::uint64) std::numeric_limits<juce::int64>::max() - digit) / 10)
            return 0;

        magnitude = magnitude * 10 + digit;
    }

    return negative ? -(juce::int64) magnitude : (juce::int64) magnitude;
}

Status describe (const juce::String& errorText, const juce::String& storedVersion, const juce::String& storedTime,
                 bool updateAvailable, juce::int64 nowMs)
{
    // A failure outranks whatever is stored, and leaves the download enabled.
    if (errorText.isNotEmpty())
        return { "Can't check update, " + errorText + "\n", true };

    if (storedVersion.isEmpty() || storedTime.isEmpty())
        return { "Haven't searched for updates yet", false };

    if (updateAvailable)
        return { "A product update is available!\nPlease download version " + storedVersion, true };

    // Divided in single precision and truncated, as the text always was. The difference is
    // taken in double precision: exact for every time near now, and no overflow for any other.
    const auto elapsed = (float) ((double) nowMs - (double) parseStoredTime (storedTime));
    const int days = wholeUnits (elapsed / 86400000.0f);
    const int hours = wholeUnits (elapsed / 3600000.0f);
    const int minutes = wholeUnits (elapsed / 60000.0f);
    // Only seconds are rounded: 500 ms reads as 1 second, 499 ms as a moment ago. A stored time
    // ahead of now stays below 1 in every unit and also ends there.
    const int seconds = wholeUnits (elapsed / 1000.0f + 0.5f);

    juce::String text ("Product is up to date.\n");

    if (days >= 1)
        text << "Searched for updates " << days << " day(s) ago.";
    else if (hours >= 1)
        text << "Searched for updates " << hours << " hour(s) ago.";
    else if (minutes >= 1)
        text << "Searched for updates " << minutes << " minute(s) ago.";
    else if (seconds >= 1)
        text << "Searched for updates " << seconds << " second(s) ago.";
    else
        text << "Searched for updates just a moment ago.";

    return { text, false };
}
} // namespace updateCheck
