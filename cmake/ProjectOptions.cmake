# Compile options shared by every target of the project's own code.
add_library(kzv_options INTERFACE)

target_compile_options(kzv_options INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter
    # The detectors and sanitisers depend on IEEE inf/NaN semantics.
    -fno-fast-math -fno-finite-math-only)

target_compile_definitions(kzv_options INTERFACE
    $<$<CONFIG:Debug>:JUCE_DEBUG=1>)
