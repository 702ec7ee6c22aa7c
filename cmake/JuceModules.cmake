# The JUCE modules, compiled once into one static library that every test program
# and every plug-in target links. Module configuration lives here and only here.
set(KZV_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_audio_basics)

add_library(juce_modules STATIC)

target_link_libraries(juce_modules
    PRIVATE
        ${KZV_JUCE_MODULES}
    PUBLIC
        juce::juce_recommended_config_flags)

find_package(ZLIB REQUIRED)
target_link_libraries(juce_modules PUBLIC ZLIB::ZLIB)

target_compile_definitions(juce_modules
    PUBLIC
        JUCE_STANDALONE_APPLICATION=0
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
    INTERFACE
        $<TARGET_PROPERTY:juce_modules,COMPILE_DEFINITIONS>)

target_include_directories(juce_modules
    INTERFACE
        $<TARGET_PROPERTY:juce_modules,INCLUDE_DIRECTORIES>)

set_target_properties(juce_modules PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
