/*
 * Walks two texts side by side and reports the first place where they part. TokenReader cuts each
 * text into numbers and the stretches between them; findNumericTextDifference takes one token from
 * each reader per turn and judges two numbers by value, anything else by exact text. Tokens only
 * view the caller's texts, so characters are copied just when a message is built.
 */
#include "tools/NumericTextComparison.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace
{
struct Token
{
    bool isNumber = false;
    std::string_view text;
    double value = 0.0;
    int line = 1;
};

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isIdentifierStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierChar (char c)
{
    return isIdentifierStart (c) || isDigit (c);
}

// Splits a text into numbers and the text between them. Identifiers ("c0", "x_end") are text.
class TokenReader
{
public:
    explicit TokenReader (std::string_view textToRead) : text (textToRead) {}

    // Returns the token at position and moves past it, or nothing at the end of the text. "x1 =
    // -2.5f" gives the text "x1 = ", the number -2.5 and the text "f".
    std::optional<Token> next()
    {
        if (position >= text.size())
            return std::nullopt;

        Token token;
        token.line = line;
        const auto start = position;

        if (numberStartsAt (position))
        {
            // from_chars takes no '+'; it reads the rest the way the generators print numbers,
            // whatever the locale.
            const auto first = text.data() + position + (text[position] == '+' ? 1 : 0);
            // numberStartsAt has seen a digit here, so at least one character is consumed and the
            // reader cannot stall.
            const auto result = std::from_chars (first, text.data() + text.size(), token.value);
            position = (size_t) (result.ptr - text.data());
            token.isNumber = true;
        }
        else
        {
            while (position < text.size() && ! numberStartsAt (position))
            {
                // An identifier is skipped whole, since its digits would otherwise pass for
                // numbers.
                if (isIdentifierStart (text[position]))
                {
                    while (position < text.size() && isIdentifierChar (text[position]))
                        ++position;
                }
                else
                {
                    // Newlines are counted only here because neither a number nor an identifier
                    // can hold one.
                    line += text[position] == '\n' ? 1 : 0;
                    ++position;
                }
            }
        }

        token.text = text.substr (start, position - start);
        return token;
    }

private:
    bool digitAt (size_t i) const { return i < text.size() && isDigit (text[i]); }

    bool fractionAt (size_t i) const { return i < text.size() && text[i] == '.' && digitAt (i + 1); }

    bool numberStartsAt (size_t i) const
    {
        const char c = text[i];

        if (c == '-' || c == '+')
            return digitAt (i + 1) || fractionAt (i + 1);

        return isDigit (c) || fractionAt (i);
    }

    std::string_view text;
    size_t position = 0;
    int line = 1;
};

// The rest of the line from the given offset, shortened for a message.
std::string quoteLine (std::string_view text, size_t offset)
{
    const auto rest = text.substr (std::min (offset, text.size()));
    // A missing line break gives npos, the largest size_t, so the minimum falls to the other
    // limits.
    const auto line = rest.substr (0, std::min ({ rest.find ('\n'), rest.find ('\r'), size_t (60) }));
    return "\"" + std::string (line) + "\"";
}

NumericTextDifference differentText (const Token& expected, std::string_view actual)
{
    const auto common = std::min (expected.text.size(), actual.size());
    const auto offset =
        (size_t) (std::mismatch (expected.text.begin(), expected.text.begin() + (long) common, actual.begin()).first
                  - expected.text.begin());
    const auto before = expected.text.substr (0, offset);
    const auto line = expected.line + (int) std::count (before.begin(), before.end(), '\n');
    return { line, "expected " + quoteLine (expected.text, offset) + ", found " + quoteLine (actual, offset) };
}
} // namespace

std::optional<NumericTextDifference> findNumericTextDifference (std::string_view expected, std::string_view actual,
                                                                double relativeTolerance)
{
    TokenReader expectedTokens (expected), actualTokens (actual);

    for (;;)
    {
        const auto e = expectedTokens.next();
        const auto a = actualTokens.next();

        if (! e && ! a)
            return std::nullopt;

        // All before this point matched, newlines included, so the line counted in the actual text
        // holds for the expected text too.
        if (! e)
            return NumericTextDifference { a->line, "found " + quoteLine (a->text, 0) + " after the expected end" };

        if (! a)
            return NumericTextDifference { e->line, "expected " + quoteLine (e->text, 0) + ", found the end" };

        if (e->isNumber && a->isNumber)
        {
            // With a tolerance of 1e-5, 100 and 100.001 agree, as 0.001 is within 1e-5 * 100.001.
            // Two zeros agree, but for a tolerance below 1 a zero never matches a non-zero number,
            // however small.
            const double difference = std::abs (e->value - a->value);

            // Written so that a NaN on either side fails.
            if (! (difference <= relativeTolerance * std::max (std::abs (e->value), std::abs (a->value))))
            {
                std::ostringstream message;
                message << "expected " << e->text << ", found " << a->text << ": relative difference "
                        << difference / std::max (std::abs (e->value), std::abs (a->value)) << ", more than "
                        << relativeTolerance;
                return NumericTextDifference { e->line, message.str() };
            }
        }
        else if (e->isNumber != a->isNumber || e->text != a->text)
        {
            return differentText (*e, a->text);
        }
    }
}
