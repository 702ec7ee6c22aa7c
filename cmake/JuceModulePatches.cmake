# Known faults of the installed JUCE's modules: the module's folder is copied into the build tree
# and patched (JucePatchedCopy.cmake), and the module's target compiles the copy. Every target
# that compiles the module does so through that target (juce_modules, once for the whole
# project), so they all get the mended code; a check at the end of the configuration refuses any
# target that still names the installed module's sources.
include("${CMAKE_CURRENT_LIST_DIR}/JucePatchedCopy.cmake")

# kzv_patch_juce_module(<module> <patch>...): the JUCE module's target compiles a patched copy
# of its folder. The patches may change the module's source files only: every other file of the
# project includes the installed headers, which must stay the ones the copy was compiled with.
function(kzv_patch_juce_module module)
    get_target_property(modules ${module} INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules}/${module}")
    set(copy "${PROJECT_BINARY_DIR}/juce-patched/modules")

    foreach(patch IN LISTS ARGN)
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ ")
        foreach(target IN LISTS targets)
            if(target MATCHES "\\.(h|hpp)([ \t].*)?$")
                message(FATAL_ERROR "${patch} changes a header of ${module} (${target}); the project includes the installed one")
            endif()
        endforeach()
    endforeach()

    kzv_juce_patched_copy("${modules}" "${copy}" FILES ${module} PATCHES ${ARGN})

    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(patched_sources "")
    set(replaced "")

    foreach(source IN LISTS sources)
        string(FIND "${source}" "${original}/" position)

        if(position EQUAL 0)
            list(APPEND replaced "${source}")
            string(LENGTH "${original}" length)
            string(SUBSTRING "${source}" ${length} -1 relative)
            set(source "${copy}/${module}${relative}")
        endif()

        list(APPEND patched_sources "${source}")
    endforeach()

    if(NOT replaced)
        message(FATAL_ERROR "The ${module} target compiles no source of ${original}")
    endif()

    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${patched_sources}")
    set_property(GLOBAL APPEND PROPERTY KZV_UNPATCHED_JUCE_SOURCES ${replaced})

    get_property(checking GLOBAL PROPERTY KZV_UNPATCHED_JUCE_SOURCES_CHECKED)
    if(NOT checking)
        set_property(GLOBAL PROPERTY KZV_UNPATCHED_JUCE_SOURCES_CHECKED TRUE)
        cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _kzv_refuse_unpatched_juce_sources)
    endif()
endfunction()

# Run once every target is defined: no target may compile a source that a patched copy replaces.
function(_kzv_refuse_unpatched_juce_sources)
    get_property(unpatched GLOBAL PROPERTY KZV_UNPATCHED_JUCE_SOURCES)
    set(directories "${PROJECT_SOURCE_DIR}")

    while(directories)
        list(POP_FRONT directories directory)
        get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${subdirectories})
        get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)

        foreach(target IN LISTS targets)
            foreach(property IN ITEMS SOURCES INTERFACE_SOURCES)
                get_target_property(sources ${target} ${property})

                if(NOT sources)
                    continue()
                endif()

                foreach(source IN LISTS unpatched)
                    if(source IN_LIST sources)
                        message(FATAL_ERROR "${target} compiles ${source}, which a patched copy replaces")
                    endif()
                endforeach()
            endforeach()
        endforeach()
    endwhile()
endfunction()
