/*
 * Checks a JSON text by recursive descent over its bytes before JUCE's parser builds the result.
 * parseStrictJson() tests the size, then UTF-8, then the grammar, and parses last, so each step
 * can rely on the ones before it. Checker moves one pointer forward through the text; its methods
 * return false as soon as something is wrong, and the first message and its place are kept for
 * failure() to report.
 */
#include "platform/StrictJson.h"

#include "platform/Utf8Check.h"

namespace platform
{
namespace
{
constexpr int maximumIntegerDigits = 18; // below 2^63 whatever the digits
constexpr int maximumExponentDigits = 4;

class Checker
{
public:
    Checker (const char* text, std::size_t size, int maximumDepth)
        : p (text), begin (text), end (text + size), depthLimit (maximumDepth)
    {
    }

    juce::Result check()
    {
        skipWhiteSpace();

        if (! value (0))
            return failure();

        skipWhiteSpace();

        if (p != end)
            return fail ("text after the value"), failure();

        return juce::Result::ok();
    }

private:
    bool fail (const char* what)
    {
        if (error == nullptr)
        {
            error = what;
            errorAt = p;
        }

        return false;
    }

    // Finds the line and column by walking the text again up to the error, so a text that passes
    // pays nothing for counting.
    juce::Result failure() const
    {
        int line = 1, column = 1;

        for (auto* c = begin; c < errorAt; ++c)
        {
            if (*c == '\n')
            {
                ++line;
                column = 1;
            }
            else if ((*c & 0xc0) != 0x80)
            {
                // UTF-8 continuation bytes are not counted: a two-byte letter moves the column by
                // one.
                ++column;
            }
        }

        return juce::Result::fail (juce::String ("JSON error: ") + error + " (line " + juce::String (line) + ", column "
                                   + juce::String (column) + ")");
    }

    bool atEnd() const noexcept { return p >= end; }
    // Gives a zero byte at the end, which no rule of the grammar accepts, so callers can compare
    // without testing for the end first.
    char peek() const noexcept { return atEnd() ? '\0' : *p; }

    void skipWhiteSpace()
    {
        while (! atEnd() && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    // Checks the word's own letters only: "truex" passes here and fails in the caller, which finds
    // the x where a separator or the end must be.
    bool literal (const char* word)
    {
        for (; *word != 0; ++word, ++p)
            if (atEnd() || *p != *word)
                return fail ("unknown word");

        return true;
    }

    // The first character decides the kind of value, so white space must be skipped before the
    // call. The depth is the number of arrays and objects around the value, 0 at the top.
    bool value (int depth)
    {
        switch (peek())
        {
            case '{':
                return object (depth + 1);
            case '[':
                return array (depth + 1);
            case '"':
                return string();
            case 't':
                return literal ("true");
            case 'f':
                return literal ("false");
            case 'n':
                return literal ("null");
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                    return number();

                return fail (atEnd() ? "unexpected end" : "a value was expected");
        }
    }

    // Enters an array or object, with p on its opening bracket. Testing the depth before going
    // further bounds the recursion and so the stack: with a limit of 2, [[1]] passes and [[[1]]]
    // fails.
    bool enter (int depth)
    {
        if (depth > depthLimit)
            return fail ("values nested too deep");

        ++p;
        skipWhiteSpace();
        return true;
    }

    bool object (int depth)
    {
        if (! enter (depth))
            return false;

        if (peek() == '}')
            return ++p, true;

        // Each round needs a name first, so a comma before the closing brace, as in {"a":1,}, is
        // refused. Repeated names are not looked for.
        for (;;)
        {
            if (peek() != '"')
                return fail ("a property name was expected");

            if (! string())
                return false;

            skipWhiteSpace();

            if (peek() != ':')
                return fail ("':' was expected");

            ++p;
            skipWhiteSpace();

            if (! value (depth))
                return false;

            skipWhiteSpace();

            if (peek() == '}')
                return ++p, true;

            if (peek() != ',')
                return fail ("',' or '}' was expected");

            ++p;
            skipWhiteSpace();
        }
    }

    bool array (int depth)
    {
        if (! enter (depth))
            return false;

        if (peek() == ']')
            return ++p, true;

        for (;;)
        {
            if (! value (depth))
                return false;

            skipWhiteSpace();

            if (peek() == ']')
                return ++p, true;

            if (peek() != ',')
                return fail ("',' or ']' was expected");

            // A value must follow the comma: in [1,] the next value() meets the bracket and fails.
            ++p;
            skipWhiteSpace();
        }
    }

    // Skips a run of digits and returns its length; whether none is an error is left to the
    // caller.
    int digits()
    {
        int count = 0;

        while (! atEnd() && *p >= '0' && *p <= '9')
            ++p, ++count;

        return count;
    }

    bool number()
    {
        if (peek() == '-')
            ++p;

        // A leading zero stands alone: in 012 the number ends after the 0, and the caller refuses
        // the 1.
        if (peek() == '0')
        {
            ++p;
        }
        else
        {
            const auto count = digits();

            if (count == 0)
                return fail ("a digit was expected");

            if (count > maximumIntegerDigits)
                return fail ("a number with too many digits");
        }

        if (peek() == '.')
        {
            ++p;

            // The fraction needs a digit but has no upper limit of its own.
            if (digits() == 0)
                return fail ("a digit was expected");
        }

        if (peek() == 'e' || peek() == 'E')
        {
            ++p;

            if (peek() == '+' || peek() == '-')
                ++p;

            const auto count = digits();

            if (count == 0)
                return fail ("a digit was expected");

            // Leading zeros count too, so 1e00001 is refused.
            if (count > maximumExponentDigits)
                return fail ("a number with too many digits");
        }

        return true;
    }

    // The digit's value in either case, or -1 for other characters, the zero byte peek() gives at
    // the end included.
    int hexDigit (char c) const noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;

        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;

        return -1;
    }

    // Expects p on the opening quote and leaves it after the closing one. Nothing is decoded here;
    // the escapes are only checked.
    bool string()
    {
        ++p; // the opening quote

        for (;;)
        {
            if (atEnd())
                return fail ("unterminated string");

            // Unsigned, since a signed char would make the bytes of non-ASCII letters negative and
            // so fail the control character test below.
            const auto c = (unsigned char) *p;

            if (c == '"')
                return ++p, true;

            if (c < 0x20)
                return fail ("a control character in a string");

            if (c != '\\')
            {
                ++p;
                continue;
            }

            ++p;

            switch (peek())
            {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    ++p;
                    break;

                case 'u':
                {
                    ++p;
                    int code = 0;

                    for (int i = 0; i < 4; ++i, ++p)
                    {
                        const auto digit = hexDigit (peek());

                        if (atEnd() || digit < 0)
                            return fail ("a \\u escape needs four hexadecimal digits");

                        // Builds the code from the left: 0041 gives 0, 0, 4 and then 65.
                        code = code * 16 + digit;
                    }

                    // Surrogate pairs are refused as well, so a character above U+FFFF has to
                    // stand in the text as plain UTF-8.
                    if (code == 0 || (code >= 0xd800 && code <= 0xdfff))
                        return fail ("a \\u escape of U+0000 or of a surrogate");

                    break;
                }

                default:
                    return fail ("an unknown escape");
            }
        }
    }

    const char* p;
    const char* const begin;
    const char* const end;
    const int depthLimit;
    const char* error = nullptr;
    const char* errorAt = nullptr;
};
} // namespace

juce::Result parseStrictJson (const void* data, std::size_t size, const JsonLimits& limits, juce::var& result)
{
    // Cleared first, so that no early return leaves the caller's old value in place.
    result = juce::var();

    if (size > limits.maximumBytes)
        return juce::Result::fail ("JSON error: the text is larger than "
                                   + juce::String ((juce::int64) limits.maximumBytes) + " bytes");

    if (! isValidUtf8 (data, size))
        return juce::Result::fail ("JSON error: the text is not UTF-8");

    const auto* text = static_cast<const char*> (data);
    // An empty text ends here with "unexpected end" and does not reach the parser.
    const auto checked = Checker (size > 0 ? text : "", size, limits.maximumDepth).check();

    if (checked.failed())
        return checked;

    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (text, (int) size), result);

    if (parsed.failed())
        result = juce::var();

    return parsed;
}
} // namespace platform
