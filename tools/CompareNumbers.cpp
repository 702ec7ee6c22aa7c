// Compares a generated text file with its committed copy the way a generated file must be
// compared across machines: the text between numbers exactly, each number within a relative
// tolerance, since another CPU or maths library may round the last digit differently.
//
//     compare_numbers <generated> <committed> [relative tolerance, default 1e-9]
//
// Exits 0 when they match, 1 (naming the first difference) when not, 2 on bad arguments.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A number or the whole stretch of text between two numbers. The value counts only for numbers;
// the line is the one reached when the token was stored, so text that spans a line break carries
// its last line.
struct Token
{
    bool isNumber;
    std::string text;
    double value;
    int line;
};

// Needs i inside the string. A digit after a letter, digit or underscore is part of a name: in
// "c12" the 1 follows c and the 2 follows 1, so both stay text. A sign counts only directly before
// a digit or before a point and a digit.
bool startsNumber (const std::string& s, size_t i)
{
    // The cast keeps bytes above 127 from reaching isdigit as negative values, which is undefined.
    const auto digitAt = [&] (size_t k)
    { return k < s.size() && std::isdigit ((unsigned char) s[k]) != 0; };

    if (digitAt (i))
        return i == 0 || ! (std::isalnum ((unsigned char) s[i - 1]) || s[i - 1] == '_');

    if (s[i] == '-' || s[i] == '+')
        return digitAt (i + 1) || (i + 1 < s.size() && s[i + 1] == '.' && digitAt (i + 2));

    return s[i] == '.' && digitAt (i + 1);
}

std::vector<Token> tokenise (const std::string& s)
{
    std::vector<Token> tokens;
    std::string text;
    int line = 1;

    for (size_t i = 0; i < s.size();)
    {
        if (startsNumber (s, i))
        {
            char* end = nullptr;
            // Takes the longest number it can, exponent included, so "1.5e3" is one token. At
            // least one character is consumed, which keeps the loop moving.
            const double value = std::strtod (s.c_str() + i, &end);
            const auto length = (size_t) (end - (s.c_str() + i));

            // The text collected so far precedes this number and must be stored first to keep the
            // order.
            if (! text.empty())
                tokens.push_back ({ false, text, 0.0, line });

            text.clear();
            tokens.push_back ({ true, s.substr (i, length), value, line });
            i += length;
            continue;
        }

        if (s[i] == '\n')
            ++line;

        text += s[i++];
    }

    if (! text.empty())
        tokens.push_back ({ false, text, 0.0, line });

    return tokens;
}

bool readFile (const char* path, std::string& contents)
{
    // Binary mode keeps line ends as they are, so a different line end counts as a difference.
    std::ifstream stream (path, std::ios::binary);
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    contents = buffer.str();
    return stream.good() || stream.eof();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::cerr << "usage: compare_numbers <generated> <committed> [relative tolerance]\n";
        return 2;
    }

    const double tolerance = argc == 4 ? std::strtod (argv[3], nullptr) : 1.0e-9;
    std::string generated, committed;

    if (! readFile (argv[1], generated) || ! readFile (argv[2], committed))
    {
        std::cerr << "cannot read the files\n";
        return 2;
    }

    const auto a = tokenise (generated);
    const auto b = tokenise (committed);

    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        // Two zeros agree because 0 <= 0 holds. With the default tolerance, 1000 and 1000.0000005
        // agree: the difference of 5e-7 is below 1e-6.
        const bool same =
            a[i].isNumber == b[i].isNumber
            && (a[i].isNumber
                    ? std::abs (a[i].value - b[i].value)
                          <= tolerance * std::max (std::abs (a[i].value), std::abs (b[i].value))
                    : a[i].text == b[i].text);

        if (! same)
        {
            std::cerr << argv[2] << ":" << b[i].line << ": \"" << b[i].text
                      << "\" where the generator gives \"" << a[i].text << "\"\n";
            return 1;
        }
    }

    // Reached when the shorter token list matches the start of the longer one.
    if (a.size() != b.size())
    {
        std::cerr << argv[2] << ": " << (a.size() < b.size() ? "longer" : "shorter")
                  << " than the generator's output\n";
        return 1;
    }

    return 0;
}
