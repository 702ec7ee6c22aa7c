# Known faults of the installed JUCE's plug-in wrappers: one wrapper's source and its folder are
# copied into the build tree and patched (JucePatchedCopy.cmake), and the format's wrapper target
# compiles the copy; the wrapper's includes of the module's shared files still reach the
# installed ones, but for the shared headers copied and patched with it.
include("${CMAKE_CURRENT_LIST_DIR}/JucePatchedCopy.cmake")

# kzv_patch_juce_wrapper(<format> <source> <folder> [SHARED <header>...] PATCHES <patch>...): the
# wrapper target of <format> (VST3, VST, ...) compiles a patched copy of the module's <source>,
# which includes <folder>. Each SHARED header (a path in the module, such as
# utility/juce_LinuxMessageThread.h) is copied beside them, so that the copied wrapper's include
# of it as "../<header>" finds the copy: the patches may change it for this wrapper alone. A
# wrapper that no longer includes a shared header so stops the configuration.
function(kzv_patch_juce_wrapper format source folder)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "SHARED;PATCHES")
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules}/juce_audio_plugin_client")
    set(copy "${PROJECT_BINARY_DIR}/juce-patched/${format}")

    set(files juce_audio_plugin_client/${source} juce_audio_plugin_client/${folder})
    foreach(header IN LISTS arg_SHARED)
        list(APPEND files juce_audio_plugin_client/${header})
    endforeach()

    kzv_juce_patched_copy("${modules}" "${copy}" FILES ${files} PATCHES ${arg_PATCHES})

    foreach(header IN LISTS arg_SHARED)
        file(GLOB wrappers "${copy}/juce_audio_plugin_client/${folder}/*.cpp")
        set(included FALSE)

        foreach(wrapper IN LISTS wrappers)
            file(STRINGS "${wrapper}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"\\.\\./${header}\"")
            if(includes)
                set(included TRUE)
            endif()
        endforeach()

        if(NOT included)
            message(FATAL_ERROR "The ${format} wrapper no longer includes \"../${header}\": its patched copy would not be used")
        endif()
    endforeach()

    get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
    list(FIND sources "${original}/${source}" position)

    if(position EQUAL -1)
        message(FATAL_ERROR "The ${format} wrapper target does not compile ${original}/${source}")
    endif()

    list(REMOVE_AT sources ${position})
    list(INSERT sources ${position} "${copy}/juce_audio_plugin_client/${source}")
    set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES "${sources}")

    # The copied folder's includes of "../utility/..." find the installed files from here, the
    # same files the module's header includes, unless the copy holds the file itself.
    target_include_directories(juce_audio_plugin_client_${format} INTERFACE "${original}/${folder}")
endfunction()
