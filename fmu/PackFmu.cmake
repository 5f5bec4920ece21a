# Zips an FMU's folder tree (modelDescription.xml, documentation/, binaries/) into an FMU.
#   cmake -DSTAGING=<folder tree> -DFMU=<file.fmu> -P PackFmu.cmake
foreach(required STAGING FMU)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "PackFmu.cmake needs -D${required}=...")
  endif()
endforeach()
foreach(part modelDescription.xml documentation binaries)
  if(NOT EXISTS ${STAGING}/${part})
    message(FATAL_ERROR "${STAGING} lacks ${part}")
  endif()
endforeach()
file(REMOVE ${FMU})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${FMU} --format=zip modelDescription.xml documentation binaries
                WORKING_DIRECTORY ${STAGING} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot write ${FMU}")
endif()
