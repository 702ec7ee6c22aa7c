// Fails when a committed generated file is not what its generator writes now, allowing the
// numbers in it the last-digit differences another processor's maths library gives:
//     compare_numeric_text [--relative-tolerance T] <committed file> <fresh output>
// The tolerance defaults to 1e-12. Exit status 0 when they agree, 1 when they differ (with the
// first difference on stderr), 2 when a file cannot be read or the arguments are wrong.

#include "tools/NumericTextComparison.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace
{
bool readFile (const char* path, std::string& text)
{
    std::ifstream stream (path, std::ios::binary);

    if (stream)
        text.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());

    if (! stream.is_open() || stream.bad())
    {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }

    return true;
}

int usage()
{
    std::cerr << "usage: compare_numeric_text [--relative-tolerance T] <committed file> <fresh output>\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    double tolerance = 1e-12;
    int first = 1;

    if (argc == 5 && std::string (argv[1]) == "--relative-tolerance")
    {
        char* end = nullptr;
        tolerance = std::strtod (argv[2], &end);

        if (end == argv[2] || *end != '\0' || ! (tolerance >= 0.0))
            return usage();

        first = 3;
    }
    else if (argc != 3)
    {
        return usage();
    }

    const char* committedPath = argv[first];
    const char* freshPath = argv[first + 1];
    std::string committed, fresh;

    if (! readFile (committedPath, committed) || ! readFile (freshPath, fresh))
        return 2;

    if (const auto difference = findNumericTextDifference (committed, fresh, tolerance))
    {
        std::cerr << committedPath << ":" << difference->line << ": " << difference->message << "\n"
                  << "The committed file is stale: rerun its generator and commit the result.\n";
        return 1;
    }

    return 0;
}
