# Makes a program's man page from its --help with help2man and the include file
# of what --help does not hold, then gives the option tables their OPTIONS
# section and the exit statuses their own, and compresses it as Debian wants.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DVERSION=... -DOUTPUT=....1.gz -P make_man_page.cmake
get_filename_component(name ${PROGRAM} NAME)
set(page ${OUTPUT}.troff)
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --source=${name} --version-string=${VERSION}
          --manual "User Commands" --include=${INCLUDE} --output=${page} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
file(READ ${page} text)

# The option tables follow a heading of their purpose; they open OPTIONS unless
# --help named it already.
if(NOT text MATCHES "\n\\.SH OPTIONS\n")
  string(FIND "${text}" "\n.SS " first)
  if(first EQUAL -1)
    message(FATAL_ERROR "${name} --help has no headed option table for the OPTIONS section")
  endif()
  math(EXPR first "${first} + 1")
  string(SUBSTRING "${text}" 0 ${first} before)
  string(SUBSTRING "${text}" ${first} -1 after)
  set(text "${before}.SH OPTIONS\n${after}")
endif()
string(FIND "${text}" "\n.SS \"Exit status:\"\n" exit_status)
if(exit_status EQUAL -1)
  message(FATAL_ERROR "${name} --help lists no exit statuses under \"Exit status:\"")
endif()
string(REPLACE "\n.SS \"Exit status:\"\n" "\n.SH \"EXIT STATUS\"\n" text "${text}")
file(WRITE ${page} "${text}")

execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page}")
endif()
file(RENAME ${page}.gz ${OUTPUT})
