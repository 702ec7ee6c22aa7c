# Known faults of the installed JUCE are mended without touching the installed files: the files
# concerned are copied into the build tree (with plain line ends, so that the patches in
# cmake/juce-patches/ stay readable) and the patches are applied to the copy. A patch that no
# longer applies stops the configuration: the fault it mends has to be looked at again for that
# JUCE.
find_program(KZV_PATCH_PROGRAM patch REQUIRED)

# kzv_juce_patched_copy(<from> <to> FILES <path>... PATCHES <patch>...): copies each <path> (a
# file or a folder, relative to <from>) to the same place below <to>, then applies the patches
# there with -p1 and no fuzz: a hunk whose context has moved on is a patch that no longer applies.
# Only the files that changed are written, so that configuring again rebuilds
# nothing.
function(kzv_juce_patched_copy from to)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES;PATCHES")
    set(staging "${to}.staging")

    file(REMOVE_RECURSE "${staging}")

    foreach(path IN LISTS arg_FILES)
        get_filename_component(parent "${staging}/${path}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(COPY "${from}/${path}" DESTINATION "${parent}")
    endforeach()

    file(GLOB_RECURSE texts LIST_DIRECTORIES FALSE "${staging}/*")
    foreach(text IN LISTS texts)
        file(READ "${text}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${text}" "${content}")
    endforeach()

    foreach(patch IN LISTS arg_PATCHES)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
        execute_process(
            COMMAND "${KZV_PATCH_PROGRAM}" -p1 --fuzz=0 --forward --batch --no-backup-if-mismatch --reject-file=- -i "${patch}"
            WORKING_DIRECTORY "${staging}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} no longer applies to ${from}:\n${output}")
        endif()
    endforeach()

    file(GLOB_RECURSE staged LIST_DIRECTORIES FALSE RELATIVE "${staging}" "${staging}/*")
    foreach(file IN LISTS staged)
        get_filename_component(destination "${to}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${destination}")
        file(COPY_FILE "${staging}/${file}" "${to}/${file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${staging}")
endfunction()
