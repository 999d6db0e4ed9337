# w32_resources(target script.rc)
# Windows: windres compiles the script. Linux: the script and the files it names
# are embedded in the program, and the layer reads them at run time.
function(w32_resources target script)
  get_filename_component(script_abs ${script} ABSOLUTE)
  if(WIN32)
    target_sources(${target} PRIVATE ${script_abs})
  else()
    get_filename_component(name ${script} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
    file(STRINGS ${script_abs} lines)
    set(deps ${script_abs})
    get_filename_component(dir ${script_abs} DIRECTORY)
    foreach(line IN LISTS lines)
      if(line MATCHES "\"([^\"]+\\.(ico|bmp|cur))\"")
        list(APPEND deps ${dir}/${CMAKE_MATCH_1})
      endif()
    endforeach()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DSCRIPT=${script_abs} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
      DEPENDS ${deps} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
      COMMENT "Embedding ${script}")
    target_sources(${target} PRIVATE ${out})
    # The generated source registers itself with the layer's resource loader.
    set_source_files_properties(${out} PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/platform/include_roots/user32)
  endif()
endfunction()
