find_program(CCACHE_PROGRAM ccache)

# The precompiled headers (PrecompiledHeaders.cmake) need ccache to accept them as inputs and to
# ignore the time macros they record.
if(CCACHE_PROGRAM)
    set(KZV_CCACHE_LAUNCHER
        "${CMAKE_COMMAND}" -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${KZV_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KZV_CCACHE_LAUNCHER})
endif()
