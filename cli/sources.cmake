# The parts of brindle every build shares; each build adds brindle_main.cpp,
# its own route to the plug-in (native_route.cpp, development_route.cpp or
# module_route.cpp) and its loader.
set(BRINDLE_CLI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnosis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fix_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/netpbm_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_file.cpp
  ${PROJECT_SOURCE_DIR}/decoder/header_reader.cpp)
# The decoder's header reader, whose named rule the diagnosis explains, with
# the header's limits and syntax bytes.
set(BRINDLE_CLI_INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/decoder)

# brindle in a build of the real module's hosts: it drives the module that
# host_library's LoadPlugin loads, the one --module names or else the one
# beside the program.
function(brindle_module_program host_library)
  add_executable(brindle ${BRINDLE_CLI_SOURCES} ${PROJECT_SOURCE_DIR}/cli/brindle_main.cpp
    ${PROJECT_SOURCE_DIR}/cli/module_route.cpp)
  target_include_directories(brindle PRIVATE ${BRINDLE_CLI_INCLUDES})
  target_compile_definitions(brindle PRIVATE BRINDLE_MODULE_OPTION)
  target_link_libraries(brindle PRIVATE ${host_library})
endfunction()
