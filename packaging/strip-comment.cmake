# Run by CPack after the install step: drops the compilers' .comment and .note
# sections from the installed binary, as Debian's own packages are stripped.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_OZMIN_OBJCOPY}" --remove-section=.comment
                  --remove-section=.note "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy failed on ${program}")
  endif()
endforeach()
