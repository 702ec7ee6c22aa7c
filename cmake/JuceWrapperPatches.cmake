# Known faults of the installed JUCE's plug-in wrappers, mended without touching the installed
# files: one wrapper's source and its folder are copied into the build tree (with plain line ends,
# so that the patches in cmake/juce-patches/ stay readable), the patches are applied to the copy,
# and the format's wrapper target compiles the copy; the wrapper's includes of the module's
# shared files still reach the installed ones. A patch that no longer applies stops the
# configuration: the fault it mends has to be looked at again for that JUCE.
find_program(KZV_PATCH_PROGRAM patch REQUIRED)

# kzv_patch_juce_wrapper(<format> <source> <folder> <patch>...): the wrapper target of <format>
# (VST3, VST, ...) compiles a patched copy of the module's <source>, which includes <folder>.
function(kzv_patch_juce_wrapper format source folder)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules}/juce_audio_plugin_client")
    set(copy "${PROJECT_BINARY_DIR}/juce-patched/${format}")
    set(staging "${copy}.staging")

    file(REMOVE_RECURSE "${staging}")
    file(MAKE_DIRECTORY "${staging}/juce_audio_plugin_client")
    file(COPY "${original}/${source}" "${original}/${folder}" DESTINATION "${staging}/juce_audio_plugin_client")

    file(GLOB_RECURSE texts LIST_DIRECTORIES FALSE "${staging}/*")
    foreach(text IN LISTS texts)
        file(READ "${text}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${text}" "${content}")
    endforeach()

    foreach(patch IN LISTS ARGN)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
        execute_process(
            COMMAND "${KZV_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch --reject-file=- -i "${patch}"
            WORKING_DIRECTORY "${staging}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} no longer applies to ${original}:\n${output}")
        endif()
    endforeach()

    # Only the files that changed are written, so that configuring again rebuilds nothing.
    file(GLOB_RECURSE staged LIST_DIRECTORIES FALSE RELATIVE "${staging}" "${staging}/*")
    foreach(file IN LISTS staged)
        get_filename_component(destination "${copy}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${destination}")
        file(COPY_FILE "${staging}/${file}" "${copy}/${file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${staging}")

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
