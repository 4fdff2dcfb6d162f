# Builds a library's include probes on their own: each probe is a source of a
# few include lines, compiled with the include path of the library's own
# sources. The probes of the headers the library must not see have to fail on
# that very include; the probe of those it must see has to build, which shows
# the probes themselves are sound.
#   cmake -DBUILD_DIR=DIR -DLIBRARY=NAME -DREFUSED="HEADER;..." -DSEEN="HEADER;..."
#         -P include_probes.cmake
# Probe targets are named <LIBRARY>_refuses_<n> (n from 0, one per REFUSED
# header) and <LIBRARY>_sees.
foreach(variable BUILD_DIR LIBRARY REFUSED SEEN)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "include_probes.cmake needs -D${variable}=...")
  endif()
endforeach()

function(build_probe target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
build_probe(${LIBRARY}_sees status text)
if(NOT status EQUAL 0)
  string(APPEND failures
         "${LIBRARY} does not build an include of ${SEEN}, which it must see:\n${text}\n")
endif()
set(index 0)
foreach(header ${REFUSED})
  build_probe(${LIBRARY}_refuses_${index} status text)
  string(REPLACE "." "\\." pattern "${header}")
  if(status EQUAL 0)
    string(APPEND failures
           "${LIBRARY} builds with #include \"${header}\", which lies above its layer\n")
  elseif(NOT text MATCHES "${pattern}(: No such file or directory|' file not found)")
    string(APPEND failures "${LIBRARY}'s probe of ${header} failed for another reason:\n${text}\n")
  else()
    message(STATUS "${LIBRARY}: #include \"${header}\" is refused")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
