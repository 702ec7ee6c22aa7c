find_program(CCACHE_PROGRAM ccache)

# The precompiled headers (PrecompiledHeaders.cmake) need ccache to accept them as inputs and to
# ignore the time macros they record. Paths below the checkout count relative to it, so that a
# clone in another folder (CI's) finds what any build of the same sources left, however the build
# was started.
if(CCACHE_PROGRAM)
    set(KZV_CCACHE_LAUNCHER
        "${CMAKE_COMMAND}" -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${KZV_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KZV_CCACHE_LAUNCHER})
endif()
