# kzv_add_binary_data(target NAMESPACE ns HEADER_NAME header SOURCES files...): a static library
# of the files' bytes, made by JUCE's juceaide as juce_add_binary_data makes it. Unlike JUCE
# 7.0.5's function, it writes the list of files juceaide reads only when the list changes (JUCE
# rewrites it at every configure, which regenerated the data and rebuilt everything that links
# it), and it regenerates the data when a file's contents change, not only the list.
function(kzv_add_binary_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
    set(input_list "${folder}/input_file_list")
    set(outputs)
    set(inputs)
    set(list_text)

    foreach(name IN LISTS ARG_SOURCES)
        get_filename_component(name "${name}" ABSOLUTE)

        if(NOT EXISTS "${name}")
            message(FATAL_ERROR "${target}: no file ${name}")
        endif()

        list(APPEND inputs "${name}")
        list(LENGTH inputs index)
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
        string(APPEND list_text "${name}\n")
    endforeach()

    list(APPEND outputs "${folder}/${ARG_HEADER_NAME}")
    file(CONFIGURE OUTPUT "${input_list}" CONTENT "${list_text}" @ONLY)

    add_custom_command(OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata "${ARG_NAMESPACE}" "${ARG_HEADER_NAME}" "${folder}" "${input_list}"
        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
        DEPENDS "${input_list}" ${inputs}
        VERBATIM)

    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
endfunction()
