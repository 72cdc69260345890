# The Win32 host of the real module: ordinary 32-bit Windows programs that
# load build-win32/brindle.spi with LoadLibraryA and drive it on a real
# Windows API implementation, Wine 10 (scripts/wine.sh). ctest runs them
# through `scripts/wine.sh run`, and compares with the native build.
set(BRINDLE_WINE ${PROJECT_SOURCE_DIR}/scripts/wine.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLE_WINE} run)

# Every host program carries its C and C++ runtime: Wine has no copy of
# mingw's libstdc++ and libgcc DLLs.
add_library(brindle_win32_host STATIC harness/win32_plugin.cpp harness/stdcall_call.cpp)
target_include_directories(brindle_win32_host PUBLIC harness plugin platform)
target_link_options(brindle_win32_host PUBLIC -static)
add_dependencies(brindle_win32_host brindle_module)

# brindle, the command-line host, as a Windows program: the native brindle
# hands it every command that names the real module (cli/native_route.cpp).
include(cli/sources.cmake)
brindle_module_program(brindle_win32_host)

if(NOT BRINDLE_TESTS)
  return()
endif()

# A window that shows a picture the module decoded (scripts/screenshot.sh).
add_executable(picture_window WIN32 harness/picture_window.cpp)
target_link_libraries(picture_window PRIVATE brindle_win32_host)

add_executable(module_transcript harness/module_transcript.cpp)
target_include_directories(module_transcript PRIVATE tests/support)
target_link_libraries(module_transcript PRIVATE brindle_win32_host)

# Every Wine test needs the environment; without it this one says what is missing.
add_test(NAME wine_environment COMMAND bash ${BRINDLE_WINE} check)
set_tests_properties(wine_environment PROPERTIES FIXTURES_SETUP wine)

function(brindle_wine_test name)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
endfunction()

add_test(NAME wine_module_matches_native
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/module/compare_transcripts.sh
    ${BRINDLE_NATIVE_BUILD}/module_transcript --no-stand-in
    -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:module_transcript>
    $<TARGET_FILE:brindle_module>)
brindle_wine_test(wine_module_matches_native)

# What only a real KERNEL32 shows. A self-checking program: GoogleTest needs
# std::mutex, which mingw-w64's win32 thread model lacks.
add_executable(real_kernel_test tests/wine/real_kernel_test.cpp)
target_include_directories(real_kernel_test PRIVATE tests/support)
target_link_libraries(real_kernel_test PRIVATE brindle_win32_host)
add_test(NAME wine_real_kernel COMMAND real_kernel_test $<TARGET_FILE:brindle_module>)
brindle_wine_test(wine_real_kernel)

# The pictures as GDI shows them, against netpbm.
add_executable(gdi_pixels tests/wine/gdi_pixels.cpp)
target_link_libraries(gdi_pixels PRIVATE brindle_win32_host gdi32)
add_test(NAME wine_gdi_netpbm
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/wine/gdi_netpbm.sh
    ${BRINDLE_NATIVE_BUILD}/tests/cli/ppm_corpus ${CMAKE_BINARY_DIR}/gdi_netpbm
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:gdi_pixels> $<TARGET_FILE:brindle_module>)
brindle_wine_test(wine_gdi_netpbm)

# Differential fuzzing against the native build (scripts/wine_fuzz.sh).
add_executable(module_fuzz tests/wine/module_fuzz.cpp)
target_include_directories(module_fuzz PRIVATE tests/support)
target_link_libraries(module_fuzz PRIVATE brindle_win32_host)
add_test(NAME wine_module_fuzz
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/wine_fuzz.sh ${BRINDLE_NATIVE_BUILD} ${CMAKE_BINARY_DIR})
brindle_wine_test(wine_module_fuzz)

# The KERNEL32 calls the plug-in makes, against Wine's; tests/CMakeLists.txt
# runs the same source against the stand-in.
add_executable(kernel_calls tests/wine/kernel_calls.cpp)
target_include_directories(kernel_calls PRIVATE plugin platform tests/support)
target_link_options(kernel_calls PRIVATE -static)
add_test(NAME wine_kernel_calls COMMAND kernel_calls)
brindle_wine_test(wine_kernel_calls)

# The native brindle hands commands naming the module to brindle.exe.
add_test(NAME wine_brindle_route
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/wine/brindle_route.sh ${BRINDLE_NATIVE_BUILD}/brindle
    $<TARGET_FILE:brindle_module> ${PROJECT_SOURCE_DIR}/cli/samples/brindle.ppm
    ${CMAKE_BINARY_DIR}/brindle_route)
brindle_wine_test(wine_brindle_route)
