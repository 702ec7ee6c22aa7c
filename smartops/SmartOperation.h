#pragma once

// The smart operations in the order of the panel's operation menu. Requests and the
// controller's operation tables address them by these numbers.
enum class SmartOperation : int
{
    staticMatch = 0,
    dynamicMatch,
    staticDeresonate,
    dynamicDeresonate,
    separator, // a line in the menu: no operation
    generateStartingPoint,
    generateMultiband,
    autoCutFilters
};

constexpr int smartOperationCount = 8;

constexpr bool isSmartOperation (int number) noexcept
{
    return number >= 0 && number < smartOperationCount;
}
