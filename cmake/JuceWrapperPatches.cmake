# Known faults of the installed JUCE's plug-in wrappers: one wrapper's source and its folder are
# copied into the build tree and patched (JucePatchedCopy.cmake), and the format's wrapper target
# compiles the copy; the wrapper's includes of the module's shared files still reach the
# installed ones.
include("${CMAKE_CURRENT_LIST_DIR}/JucePatchedCopy.cmake")

# kzv_patch_juce_wrapper(<format> <source> <folder> <patch>...): the wrapper target of <format>
# (VST3, VST, ...) compiles a patched copy of the module's <source>, which includes <folder>.
function(kzv_patch_juce_wrapper format source folder)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules}/juce_audio_plugin_client")
    set(copy "${PROJECT_BINARY_DIR}/juce-patched/${format}")

    kzv_juce_patched_copy("${modules}" "${copy}"
        FILES juce_audio_plugin_client/${source} juce_audio_plugin_client/${folder}
        PATCHES ${ARGN})

    get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list(FIND sources "${original}/${source}" position)

    if(position EQUAL -1)
        message(FATAL_ERROR "The ${format} wrapper target does not compile ${original}/${source}")
    endif()

    list(REMOVE_AT sources ${position})
    list(INSERT sources ${position} "${copy}/juce_audio_plugin_client/${source}")
    set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES "${sources}")

    # The copied folder's includes of "../utility/..." find the installed files from here, the
    # same files the module's header includes.
    target_include_directories(juce_audio_plugin_client_${format} INTERFACE "${original}/${folder}")
endfunction()
