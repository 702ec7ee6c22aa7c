#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>

// The committed ratio curve table as text, and copies of it with one row made stale.
namespace ratioCurveTableText
{
inline std::string load()
{
    return juce::File (KZV_RATIO_CURVE_TABLE_FILE).loadFileAsString().toStdString();
}

// The 1-based line of the table's row r, or 0. Row lines start with "    { ".
inline int lineOfRow (const std::string& text, int row)
{
    int line = 1, rowsSeen = 0;

    for (size_t start = 0; start < text.size(); ++line)
    {
        const auto end = std::min (text.find ('\n', start), text.size());

        if (text.compare (start, 6, "    { ") == 0 && rowsSeen++ == row)
            return line;

        start = end + 1;
    }

    return 0;
}

// The offset of column c of the row starting at lineStart ("{ ratio, c0, ..., x_end }").
inline size_t columnOffset (const std::string& text, size_t lineStart, int column)
{
    size_t offset = text.find ("{ ", lineStart) + 2;

    for (int i = 0; i < column; ++i)
        offset = text.find (", ", offset) + 2;

    return offset;
}

inline size_t offsetOfLine (const std::string& text, int line)
{
    size_t offset = 0;

    for (int i = 1; i < line; ++i)
        offset = text.find ('\n', offset) + 1;

    return offset;
}

// A copy with the fifth significant digit of one number of row r changed by one: the
// coefficient column 1 + r % 9, or x_end where that number has fewer than five digits.
// Sets changedText to the number as the copy now spells it.
inline std::string withStaleRow (const std::string& text, int row, std::string& changedText)
{
    const auto lineStart = offsetOfLine (text, lineOfRow (text, row));

    for (const int column : { 1 + row % 9, 10 })
    {
        const auto start = columnOffset (text, lineStart, column);
        const auto end = text.find_first_of (", }", start);
        auto number = text.substr (start, end - start);
        int significant = 0;

        for (auto& c : number)
        {
            if (c == 'e')
                break;

            if (c < '0' || c > '9' || (significant == 0 && c == '0'))
                continue;

            if (++significant == 5)
            {
                c = c == '9' ? '8' : (char) (c + 1);
                changedText = number;
                return text.substr (0, start) + number + text.substr (end);
            }
        }
    }

    return {};
}
} // namespace ratioCurveTableText
