# w32_resources(target script.rc)
# Both builds compile the script with windres. Windows: the linker takes the
# compiled resources as usual. Linux: windres writes the .res form (run with
# the host C compiler as its preprocessor, over a defines-only view of the
# layer's headers), and its bytes are embedded in the program, where the
# layer's resource reader finds them.
if(NOT WIN32)
  find_program(W32_WINDRES NAMES x86_64-w64-mingw32-windres windres
    DOC "windres, which compiles resource scripts (binutils-mingw-w64-x86-64)")
  if(NOT W32_WINDRES)
    message(FATAL_ERROR "windres not found: install binutils-mingw-w64-x86-64")
  endif()
  # Resource scripts include <windows.h> for its constants only; windres reads
  # no C declarations, so the scripts see a generated view of the layer's
  # headers that keeps every #define and nothing else. Made from the headers
  # at build time, it cannot drift from them.
  set(W32_RC_VIEW_DIR ${CMAKE_BINARY_DIR}/rc_include)
  file(GLOB_RECURSE w32_rc_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/include/*.h)
  set(w32_rc_views)
  foreach(header IN ITEMS windows.h commdlg.h)
    if(EXISTS ${CMAKE_SOURCE_DIR}/platform/include/${header})
      list(APPEND w32_rc_views ${W32_RC_VIEW_DIR}/${header})
      add_custom_command(OUTPUT ${W32_RC_VIEW_DIR}/${header}
        COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DINCLUDE=${CMAKE_SOURCE_DIR}/platform/include
                -DHEADER=${header} -DOUT=${W32_RC_VIEW_DIR}/${header}
                -P ${CMAKE_SOURCE_DIR}/cmake/ResourceHeaders.cmake
        DEPENDS ${w32_rc_headers} ${CMAKE_SOURCE_DIR}/cmake/ResourceHeaders.cmake
        COMMENT "Resource compiler's view of ${header}")
    endif()
  endforeach()
  add_custom_target(w32_rc_headers DEPENDS ${w32_rc_views})
endif()

function(w32_resources target script)
  get_filename_component(script_abs ${script} ABSOLUTE)
  if(WIN32)
    target_sources(${target} PRIVATE ${script_abs})
    return()
  endif()
  get_filename_component(name ${script} NAME_WE)
  get_filename_component(dir ${script_abs} DIRECTORY)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.res)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_res.cpp)
  # The files a script names (icons and such) are rebuilt into it when they change.
  file(STRINGS ${script_abs} lines REGEX "\"[^\"]+\\.(ico|bmp|cur)\"")
  set(deps ${script_abs})
  foreach(line IN LISTS lines)
    if(line MATCHES "\"([^\"]+\\.(ico|bmp|cur))\"")
      list(APPEND deps ${dir}/${CMAKE_MATCH_1})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${res}
    COMMAND ${W32_WINDRES} --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            -I ${W32_RC_VIEW_DIR} -I ${dir} -O res -i ${script_abs} -o ${res}
    WORKING_DIRECTORY ${dir}
    DEPENDS ${deps} ${w32_rc_views}
    COMMENT "Compiling ${script}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DRES=${res} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${res} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding ${name}.res")
  target_sources(${target} PRIVATE ${out})
  add_dependencies(${target} w32_rc_headers)
  # The generated source registers the bytes with the layer's resource reader.
  set_source_files_properties(${out} PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/platform/include_roots/user32)
endfunction()
