# JUCE's GUI and plug-in headers are most of the compile time of every translation unit of the
# GUI, processor and smart-operations layers (parsing them costs as much as compiling the code
# itself). They are precompiled once, by kzv_juce_pch, and every such library reuses that header;
# the GUI test programs, built as position-independent executables rather than libraries,
# precompile theirs once per program, with GoogleTest.
set(KZV_JUCE_PCH_HEADERS
    <juce_audio_processors/juce_audio_processors.h>
    <juce_gui_extra/juce_gui_extra.h>)

add_library(kzv_juce_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/PrecompiledJuce.cpp")
target_link_libraries(kzv_juce_pch PRIVATE juce_modules kzv_options)
target_precompile_headers(kzv_juce_pch PRIVATE ${KZV_JUCE_PCH_HEADERS})

function(kzv_precompile_juce target)
    target_precompile_headers(${target} REUSE_FROM kzv_juce_pch)
endfunction()

function(kzv_precompile_juce_and_gtest target)
    target_precompile_headers(${target} PRIVATE ${KZV_JUCE_PCH_HEADERS} <gtest/gtest.h>)
endfunction()
